#!/usr/bin/env bash
# A long fuzzing campaign: each target on several processes sharing one corpus, until its run
# count or the time limit is reached; corpora, logs and findings kept outside the tree, and
# the figures of each target (runs, time, exec/s, coverage, findings) printed at the end.
#   usage: fuzz/campaign.sh OUTDIR [SECONDS]
#   DURNIX_FUZZ_PLAN  target:processes:runs-per-process ... (default below)
# Builds like fuzz/run-ci.sh into build/fuzz. Exits non-zero when a target found anything.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: fuzz/campaign.sh OUTDIR [SECONDS]}
seconds=${2:-3600}
plan=${DURNIX_FUZZ_PLAN:-"list_input:1:10100000 key_decoder:1:10100000 program:4:260000"}
build=build/fuzz

CXX=clang++ cmake -S . -B "$build" -G Ninja -DDURNIX_FUZZ=ON -DDURNIX_WERROR=ON \
  -DDURNIX_TESTS=OFF -DDURNIX_BENCH=OFF -DDURNIX_BATCH=ON >/dev/null
cmake --build "$build" --target durnix_fuzz >/dev/null
mkdir -p "$out"
out=$(cd "$out" && pwd)
# The scratch directories of the whole-program runs, on a memory file system when there is
# one; slow inputs (the full test runs) get less of the time than fast ones.
runs=$(mktemp -d -p "$([ -w /dev/shm ] && echo /dev/shm || echo "$out")")
pids=()
# Stopped early, the fuzzers end first: their scratch directories must outlive them.
trap 'kill "${pids[@]}" 2>/dev/null; wait; rm -rf "$runs"' EXIT
trap 'exit 1' INT TERM
export TMPDIR=$runs

start=$(date +%s)
for entry in $plan; do
  IFS=: read -r target processes count <<<"$entry"
  mkdir -p "$out/$target/corpus" "$out/$target/artifacts"
  for ((k = 1; k <= processes; ++k)); do
    "$build/fuzz/fuzz_$target" -runs="$count" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -entropic_scale_per_exec_time=1 \
      -artifact_prefix="$out/$target/artifacts/" "$out/$target/corpus" "fuzz/corpus/$target" \
      >"$out/$target/log.$k" 2>&1 &
    pids+=($!)
  done
done
echo "campaign: ${#pids[@]} processes on $(nproc) cores, logs in $out/<target>/log.N"
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
elapsed=$(($(date +%s) - start))

for entry in $plan; do
  IFS=: read -r target processes count <<<"$entry"
  total=$(cat "$out/$target"/log.* | sed -n 's/^stat::number_of_executed_units: *//p' |
    awk '{s += $1} END {print s + 0}')
  rate=$(cat "$out/$target"/log.* | sed -n 's/^stat::average_exec_per_sec: *//p' |
    awk '{s += $1} END {print s + 0}')
  coverage=$(cat "$out/$target"/log.* | grep -o 'cov: [0-9]* ft: [0-9]*' | sort -t' ' -k2n | tail -n 1)
  corpus=$(find "$out/$target/corpus" -type f | wc -l)
  findings=$(find "$out/$target/artifacts" -type f | wc -l)
  reports=$(cat "$out/$target"/log.* | grep -c 'runtime error:\|ERROR: [A-Za-z]*Sanitizer\|ERROR: libFuzzer\|fuzz invariant broken' || true)
  echo "$target: $processes processes, $total runs in $elapsed s ($rate exec/s in all)," \
    "$coverage, corpus $corpus files, $findings findings, $reports reports"
  [ "$findings" -eq 0 ] && [ "$reports" -eq 0 ] || status=1
done
exit $status
