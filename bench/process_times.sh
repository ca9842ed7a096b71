#!/usr/bin/env bash
# Whole-process figures of the console program, for one build or several side by side in one
# run (say a build before a change and one after it): the median wall time of scripted runs
# (start-up to the menu and Q, full test runs with and without the listing) and the peak
# memory, with a bare process start (/bin/true fed the same way) as the floor of start-up.
# The runs of the programs alternate, so that a change of the machine's load falls on all.
#   RUNS=11 bench/process_times.sh [path/to/durnix ...]
# Pin it for steadier figures: taskset -c 3 bench/process_times.sh old/durnix new/durnix
set -euo pipefail
runs=${RUNS:-11}
programs=()
for program in "${@:-build/release/durnix}"; do programs+=("$(realpath "$program")"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The wall time in microseconds of `printf INPUT | PROGRAM > /dev/null`, in a directory of its
# own (the listing is written there).
wall_us() {
  local input=$1 program=$2 start end
  start=$(date +%s%N)
  printf '%b' "$input" | "$program" > /dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

median_ms() {
  sort -n | awk '{a[NR]=$1} END{printf "%.1f", a[int((NR+1)/2)]/1000}'
}

peak_kb() {
  printf '%b' "$1" | /usr/bin/time -f '%M' "$2" 2>&1 > /dev/null | tail -n 1
}

cases=('Q|start-up to the menu, then Q' 'T0\n|T 0 (52 sets)' 'T-1\n|T -1 (52 sets x 56 super-cells)'
       'T-2\n|T -2 (52 sets x 56 sub-cells)' 'LT-1\n|L, T -1 (listing open)'
       'LT-2\n|L, T -2 (listing open)')

echo "cores: $(nproc --all) on the machine, $(nproc) usable here; load: $(uptime | sed 's/.*load average: //'); median of $runs runs"
for k in "${!programs[@]}"; do echo "program $((k + 1)): ${programs[$k]}"; done
header=$(printf '%-36s' "run")
for k in "${!programs[@]}"; do header+=$(printf ' %11s %9s' "ms ($((k + 1)))" "kB ($((k + 1)))"); done
echo "$header"

bare=()
for ((r = 0; r < runs; r++)); do bare+=("$(wall_us 'Q' /bin/true)"); done
printf '%-36s %11s\n' "bare process start (/bin/true)" "$(printf '%s\n' "${bare[@]}" | median_ms)"

for case in "${cases[@]}"; do
  input=${case%%|*}
  label=${case#*|}
  declare -A times=()
  for ((r = 0; r < runs; r++)); do
    for k in "${!programs[@]}"; do times[$k]+="$(wall_us "$input" "${programs[$k]}") "; done
  done
  line=$(printf '%-36s' "$label")
  for k in "${!programs[@]}"; do
    line+=$(printf ' %11s %9s' "$(tr ' ' '\n' <<< "${times[$k]}" | grep . | median_ms)" \
                   "$(peak_kb "$input" "${programs[$k]}")")
  done
  echo "$line"
  unset times
done
