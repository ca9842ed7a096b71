#!/usr/bin/env bash
# CI: builds the fuzz targets with clang into build/fuzz and runs each for a bounded time on
# a scratch copy of its seed corpus; fails when any target finds a crash, a leak, a timeout,
# an out-of-memory or a sanitizer report.
#   DURNIX_FUZZ_SECONDS  time limit for each target (default 60)
#   DURNIX_FUZZ_SEED     the fuzzers' seed (default 1)
# The inputs that failed are kept in build/fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${DURNIX_FUZZ_SECONDS:-60}
build=build/fuzz

tools/install-deps.sh
CXX=clang++ cmake -S . -B "$build" -G Ninja -DDURNIX_FUZZ=ON -DDURNIX_WERROR=ON \
  -DDURNIX_TESTS=OFF -DDURNIX_BENCH=OFF -DDURNIX_BATCH=OFF
cmake --build "$build" --target durnix_fuzz

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The whole-program target makes and removes a directory in each run: on a memory file
# system when there is one, where that costs microseconds instead of milliseconds.
runs=$(mktemp -d -p "$([ -w /dev/shm ] && echo /dev/shm || echo "$scratch")")
trap 'rm -rf "$scratch" "$runs"' EXIT
export TMPDIR=$runs
failed=()
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  binary=$build/fuzz/fuzz_$target
  if [ ! -x "$binary" ]; then
    echo "fuzz/run-ci.sh: no fuzz target $binary for the corpus $corpus" >&2
    failed+=("$target")
    continue
  fi
  work=$scratch/$target
  mkdir -p "$work/corpus" "$work/artifacts"
  cp "$corpus"* "$work/corpus/"
  echo "+ fuzz_$target for $seconds s"
  # Slow inputs (the full test runs) get less of the time than fast ones.
  status=0
  # A fixed seed and a fixed number of runs make the check the same on every CI run (the
  # time limit only guards a slow machine); a longer campaign is fuzz/campaign.sh.
  case $target in
    program) count=30000 ;;
    batch_run) count=20000 ;;
    *) count=1000000 ;;
  esac
  "$binary" -seed="${DURNIX_FUZZ_SEED:-1}" -runs="$count" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -entropic_scale_per_exec_time=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1 || status=$?
  grep '^stat::\|^Done ' "$work/log" || true
  # A sanitizer that recovered would leave the exit status 0: its report still fails the run.
  if [ "$status" -ne 0 ] || grep -q 'runtime error:\|ERROR: [A-Za-z]*Sanitizer\|ERROR: libFuzzer' "$work/log" ||
     [ -n "$(ls -A "$work/artifacts")" ]; then
    echo "fuzz_$target FAILED (exit status $status):"
    grep -B2 -A40 'fuzz invariant broken\|runtime error:\|ERROR: ' "$work/log" | head -n 80 || tail -n 60 "$work/log"
    mkdir -p "$build/artifacts/$target"
    cp "$work/artifacts/"* "$build/artifacts/$target/" 2>/dev/null || true
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $build/artifacts/)"
  exit 1
fi
echo "fuzz targets: all ran for $seconds s each without a finding"
