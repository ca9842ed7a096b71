#!/usr/bin/env bash
# Instructions a cell of the core's analyse() (callgrind), which a shared machine's load does
# not change: one iteration of each random-cell benchmark of bench/core_bench.cpp, counted
# inside analyse() only, divided by its 3000 cells. With PROFILE=1 the functions that cost
# most are listed too (inclusive).
#   bench/core_callgrind.sh [path/to/durnix_bench ...]
set -euo pipefail
cells=3000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for bench in "${@:-build/release/bench/durnix_bench}"; do
  echo "$bench"
  for name in BM_AnalyseDescentRandom BM_AnalyseFirstResultRandom; do
    out=$work/$name.out
    log=$(valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='durnix::analyse(*' \
      "$bench" --benchmark_filter="^$name\$" --benchmark_min_time=0.001 2>&1)
    collected=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' <<< "$log")
    iterations=$(awk -v n="$name" '$1 == n {print $6}' <<< "$log")
    awk -v c="$collected" -v i="$iterations" -v n="$name" -v k="$cells" \
      'BEGIN { printf "  %-30s %10.0f instructions a cell\n", n, c / i / k }'
    if [ "${PROFILE:-0}" = 1 ]; then
      callgrind_annotate --inclusive=yes "$out" 2>/dev/null | sed -n '/file:function/,$p' | head -40
    fi
  done
done
