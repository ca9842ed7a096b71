// Benchmarks of the whole analysis: one full test run of the 52 built-in sets, in process.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "console/memory_terminal.h"
#include "driver/program.h"

namespace {

// T, then a test number: 0 runs the 52 sets through the identity, -1 through all 56
// super-cell matrices, -2 through all 56 sub-cell matrices; the run ends with the input.
void fullTestRun(benchmark::State& state, const char* testNumber) {
  const std::filesystem::path directory = std::filesystem::temp_directory_path();
  for (auto _ : state) {
    durnix::MemoryTerminal terminal;
    terminal.queueKey("T");
    terminal.queueLine(testNumber);
    std::ostringstream errors;
    benchmark::DoNotOptimize(durnix::runProgram("", terminal, directory, errors));
  }
}

void BM_FullTestRunIdentity(benchmark::State& state) { fullTestRun(state, "0"); }
void BM_FullTestRunSuperCells(benchmark::State& state) { fullTestRun(state, "-1"); }
void BM_FullTestRunSubCells(benchmark::State& state) { fullTestRun(state, "-2"); }

BENCHMARK(BM_FullTestRunIdentity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullTestRunSuperCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullTestRunSubCells)->Unit(benchmark::kMillisecond);

}  // namespace
