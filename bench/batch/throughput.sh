#!/usr/bin/env bash
# Throughput and peak memory of durnix-batch as a whole process: generated cells in CSV to
# JSON Lines on standard output sent to /dev/null, at 1, 2, 4, 8 threads and every core, and
# the peak memory of a small and a large input (it should not grow with the input).
#
#   bench/batch/throughput.sh [BINARY] [CELLS] [PIPED]
#
# BINARY defaults to the release build (cmake --preset release && cmake --build --preset
# release); CELLS to 1000000. The generated tables are kept in $TMPDIR/durnix-batch-bench.
# With PIPED (say 10000000) that many generated cells are also streamed through a pipe, to
# show that the peak memory does not grow with the input.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
binary=${1:-$root/build/release/src/batch/durnix-batch}
cells=${2:-1000000}
[ -x "$binary" ] || { echo "no program at $binary (build the release preset)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed for the peak memory" >&2; exit 2; }
work=${TMPDIR:-/tmp}/durnix-batch-bench
mkdir -p "$work"

# A table of random cells with every centring; the same seed gives the same file.
cellsOf() {  # cellsOf COUNT: the table on standard output
  awk -v n="$1" 'BEGIN {
    srand(20240101); split("P C I F R A B", centring, " ");
    print "id,a,b,c,alpha,beta,gamma,centring";
    for (i = 1; i <= n; i++)
      printf "cell%d,%.4f,%.4f,%.4f,%.2f,%.2f,%.2f,%s\n", i, 3 + 27 * rand(), 3 + 27 * rand(),
             3 + 27 * rand(), 60 + 60 * rand(), 60 + 60 * rand(), 60 + 60 * rand(),
             centring[1 + int(7 * rand())] }'
}
table() {  # table COUNT FILE
  [ -s "$2" ] || cellsOf "$1" > "$2"
}

# run THREADS FILE: prints wall seconds, processor seconds (user and system) and peak resident
# memory in KiB.
run() {
  local log=$work/time.log
  /usr/bin/time -v "$binary" --format jsonl --quiet --threads "$1" "$2" > /dev/null 2> "$log" || true
  local wall cpu rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {
           n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$log")
  cpu=$(awk -F': ' '/(User|System) time/ {s += $2} END {print s}' "$log")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  echo "$wall $cpu $rss"
}

big=$work/cells-$cells.csv
small=$work/cells-1000.csv
table "$cells" "$big"
table 1000 "$small"
cores=$(nproc)
echo "durnix-batch: $cells cells in CSV to --format jsonl > /dev/null; nproc = $cores;" \
  "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%8s %10s %14s %10s %16s %12s\n' threads "wall (s)" "cells/s" "cpu (s)" "cells/cpu-s" "peak (MiB)"
for threads in 1 2 4 8 "$cores"; do
  read -r wall cpu rss < <(run "$threads" "$big")
  awk -v t="$threads" -v w="$wall" -v c="$cpu" -v r="$rss" -v n="$cells" \
    'BEGIN { printf "%8s %10.2f %14.0f %10.2f %16.0f %12.1f\n", t, w, (w > 0 ? n / w : 0), c,
             (c > 0 ? n / c : 0), r / 1024 }'
done
read -r wall cpu rss < <(run "$cores" "$small")
awk -v r="$rss" 'BEGIN { printf "peak memory for 1000 cells on every core: %.1f MiB\n", r / 1024 }'
if [ -n "${3:-}" ]; then
  log=$work/time.log
  cellsOf "$3" | /usr/bin/time -v "$binary" --format jsonl --quiet - > /dev/null 2> "$log" || true
  awk -F': ' -v n="$3" '/Maximum resident set size/ {
    printf "peak memory for %d cells from a pipe on every core: %.1f MiB\n", n, $2 / 1024 }' "$log"
fi
