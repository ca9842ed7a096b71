#!/usr/bin/env bash
# The binding's cost in instructions (callgrind), which a shared machine's load does not
# change: the core's analyse() over N generated cells on one thread against
# durnix.analyse_many(cells, threads=1) over the same cells, each less a run that only
# imports the package and generates the cells.
#   PYTHONPATH=build/release/python bench/python_callgrind.sh [N]
set -euo pipefail
count=${1:-20000}
here=$(cd "$(dirname "$0")" && pwd)
python=${PYTHON:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/run.py" <<PY
import sys
sys.path.insert(0, "$here")
import durnix
from durnix import _durnix
from python_bench import generated_cells
cells = generated_cells(int(sys.argv[2]))
if sys.argv[1] == "core":
    _durnix._core_seconds(cells, "P", 1, 1.0, 0.1, "first", None, None)
elif sys.argv[1] == "many":
    durnix.analyse_many(cells, threads=1)
PY
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/$1.out" "$python" "$work/run.py" "$1" \
    "$count" 2>&1 | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
base=$(instructions none)
core=$(instructions core)
many=$(instructions many)
awk -v n="$count" -v b="$base" -v c="$core" -v m="$many" 'BEGIN {
  printf "%d cells: core %.0f instructions a cell, analyse_many %.0f: analyse_many at %.3f x the core's speed\n",
         n, (c - b) / n, (m - b) / n, (c - b) / (m - b) }'
