#!/usr/bin/env bash
# Builds and runs bench/batch/shortest_check.cpp against a build's formats layer: the shortest
# number text of the JSON Lines and CSV writers checked against std::to_chars on every float.
#
#   bench/batch/shortest_check.sh [BUILD] [THREADS] [FIRST LAST]
#
# BUILD defaults to build/release (cmake --preset release && cmake --build --preset release).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
shift || true
work=${TMPDIR:-/tmp}/durnix-shortest-check
mkdir -p "$work"
c++ -std=c++20 -O2 -ffp-contract=off -I"$root/src" "$root/bench/batch/shortest_check.cpp" \
  "$build/libdurnix_formats.a" "$build/libdurnix_pictures.a" "$build/libdurnix_core.a" \
  -lz -pthread -o "$work/shortest_check"
echo "nproc = $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$work/shortest_check" "$@"
