#!/usr/bin/env bash
# Whole-process figures of the console program: wall time of full test runs in scripted use
# (with and without the listing), start-up to the first screen, and peak memory.
#   bench/process_times.sh [path/to/durnix] [runs]
set -euo pipefail
program=${1:-build/release/durnix}
runs=${2:-11}
program=$(realpath "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The median wall time in milliseconds of `printf INPUT | durnix > /dev/null`.
median_ms() {
  local input=$1 times=()
  for ((k = 0; k < runs; k++)); do
    local start end
    start=$(date +%s%N)
    printf '%b' "$input" | "$program" > /dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END{printf "%.1f", a[int((NR+1)/2)]/1000}'
}

peak_kb() {
  printf '%b' "$1" | /usr/bin/time -f '%M' "$program" 2>&1 > /dev/null | tail -n 1
}

echo "machine: $(nproc) cores; program: $program; median of $runs runs"
printf '%-34s %10s %12s\n' "run" "wall (ms)" "peak (kB)"
for case in 'Q|start-up to the first screen, then Q' 'T0\n|T 0 (52 sets)' 'T-1\n|T -1 (52 sets x 56 super-cells)' \
            'T-2\n|T -2 (52 sets x 56 sub-cells)' 'LT-1\n|L, T -1 (listing open)' 'LT-2\n|L, T -2 (listing open)'; do
  input=${case%%|*}
  label=${case#*|}
  printf '%-34s %10s %12s\n' "$label" "$(median_ms "$input")" "$(peak_kb "$input")"
done
