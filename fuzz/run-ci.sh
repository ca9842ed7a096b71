#!/usr/bin/env bash
# CI: builds the fuzz targets with clang into build/fuzz and runs each for a fixed number of
# runs from a fixed seed on a scratch copy of its seed corpus, as many targets at once as
# there are cores; fails when any target finds a crash, a leak, a timeout, an out-of-memory
# or a sanitizer report.
#   DURNIX_FUZZ_SEED     the fuzzers' seed (default 1)
#   DURNIX_FUZZ_SECONDS  the longest a target may run (default 600): only a guard for a very
#                        slow machine, which then does fewer runs than the count
#   DURNIX_FUZZ_JOBS     targets at once (default: the cores, `nproc`)
# The inputs that failed are kept in build/fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${DURNIX_FUZZ_SECONDS:-600}
seed=${DURNIX_FUZZ_SEED:-1}
jobs=${DURNIX_FUZZ_JOBS:-$(nproc)}
build=build/fuzz

tools/install-deps.sh
CXX=clang++ cmake -S . -B "$build" -G Ninja -DDURNIX_FUZZ=ON -DDURNIX_WERROR=ON \
  -DDURNIX_TESTS=OFF -DDURNIX_BENCH=OFF -DDURNIX_BATCH=ON
cmake --build "$build" --target durnix_fuzz

scratch=$(mktemp -d)
# The whole-program targets make and remove a directory in each run: on a memory file system
# when there is one, where that costs microseconds instead of milliseconds.
runs=$(mktemp -d -p "$([ -w /dev/shm ] && echo /dev/shm || echo "$scratch")")
trap 'rm -rf "$scratch" "$runs"' EXIT
export TMPDIR=$runs

# The number of runs of each target. A fixed seed and a fixed number of runs make the check
# the same on every CI run, on any machine; slow inputs (whole program runs) get fewer runs
# than fast ones. No option that weighs inputs by their execution time: the inputs tried would
# then depend on the machine's speed. A longer campaign is fuzz/campaign.sh.
runs_of() {
  case $1 in
    program) echo 30000 ;;
    batch_run) echo 10000 ;;
    batch_options) echo 10000 ;;
    *) echo 500000 ;;
  esac
}

# Runs one target; its log and exit status go to $scratch/<target>/.
run_target() {
  local target=$1 work=$scratch/$1 status=0
  local start=$SECONDS
  "$build/fuzz/fuzz_$target" -seed="$seed" -runs="$(runs_of "$target")" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1 || status=$?
  echo "$status" >"$work/status"
  echo "$((SECONDS - start))" >"$work/seconds"
}

failed=()
targets=()
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  if [ ! -x "$build/fuzz/fuzz_$target" ]; then
    echo "fuzz/run-ci.sh: no fuzz target $build/fuzz/fuzz_$target for the corpus $corpus" >&2
    failed+=("$target")
    continue
  fi
  mkdir -p "$scratch/$target/corpus" "$scratch/$target/artifacts"
  cp "$corpus"* "$scratch/$target/corpus/"
  targets+=("$target")
done
echo "+ ${#targets[@]} fuzz targets, $jobs at once, seed $seed"
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$target" &
done
wait

for target in "${targets[@]}"; do
  work=$scratch/$target
  status=$(cat "$work/status")
  echo "fuzz_$target: $(runs_of "$target") runs asked, $(cat "$work/seconds") s"
  grep '^stat::number_of_executed_units\|^stat::average_exec_per_sec\|^Done ' "$work/log" || true
  # A sanitizer that recovered would leave the exit status 0: its report still fails the run.
  if [ "$status" -ne 0 ] ||
    grep -q 'runtime error:\|ERROR: [A-Za-z]*Sanitizer\|ERROR: libFuzzer\|fuzz invariant broken' "$work/log" ||
    [ -n "$(ls -A "$work/artifacts")" ]; then
    echo "fuzz_$target FAILED (exit status $status):"
    grep -B2 -A40 'fuzz invariant broken\|runtime error:\|ERROR: ' "$work/log" | head -n 80 ||
      tail -n 60 "$work/log"
    mkdir -p "$build/artifacts/$target"
    cp "$work/artifacts/"* "$build/artifacts/$target/" 2>/dev/null || true
    failed+=("$target")
  elif ! grep -q "^Done $(runs_of "$target") runs" "$work/log"; then
    echo "fuzz_$target: the time guard of $seconds s ended it before its runs"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $build/artifacts/)"
  exit 1
fi
echo "fuzz targets: all ran without a finding"
