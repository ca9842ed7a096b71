#!/usr/bin/env bash
# Two builds of durnix-batch side by side in one run: the generated cells of throughput.sh in
# CSV to --format jsonl > /dev/null at 1, 2, 4, 8 threads and every core, each pinned with
# taskset to as many cores as it has threads, the two programs taking turns; the best wall time
# of ROUNDS runs of each, and their ratio.
#
#   bench/batch/compare.sh BEFORE AFTER [CELLS] [ROUNDS]
#
# Run throughput.sh once first: it makes the table ($TMPDIR/durnix-batch-bench/cells-CELLS.csv).
set -euo pipefail
before=$1
after=$2
cells=${3:-1000000}
rounds=${4:-3}
table=${TMPDIR:-/tmp}/durnix-batch-bench/cells-$cells.csv
[ -s "$table" ] || { echo "no table $table (run bench/batch/throughput.sh first)" >&2; exit 2; }
cores=$(nproc)
wall() {  # wall BINARY THREADS: seconds
  local start end
  start=$(date +%s.%N)
  taskset -c "0-$(($2 - 1))" "$1" --format jsonl --quiet --threads "$2" "$table" > /dev/null 2>&1
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
echo "$cells cells, CSV to --format jsonl; nproc = $cores; load average before:" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%8s %12s %12s %14s %14s %8s\n' threads "before (s)" "after (s)" "before cells/s" \
  "after cells/s" ratio
for threads in 1 2 4 8 "$cores"; do
  best0=1e9 best1=1e9
  for ((r = 0; r < rounds; ++r)); do
    t0=$(wall "$before" "$threads")
    t1=$(wall "$after" "$threads")
    best0=$(awk -v a="$best0" -v b="$t0" 'BEGIN { print (b < a ? b : a) }')
    best1=$(awk -v a="$best1" -v b="$t1" 'BEGIN { print (b < a ? b : a) }')
  done
  awk -v t="$threads" -v a="$best0" -v b="$best1" -v n="$cells" 'BEGIN {
    printf "%8s %12.3f %12.3f %14.0f %14.0f %8.2f\n", t, a, b, n / a, n / b, a / b }'
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
