// The analysis core's speed: analyse() of one cell, first result and whole descent, on the
// 52 built-in cells and on 3000 fixed-seed random cells of the 14 Bravais lattices.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/analysis.h"
#include "random_cells.h"
#include "tables/test_data.h"

namespace durnix {
namespace {

// Test numbers run from 1 to kTestCount inclusive, and latticeIndex is cast straight to Centring,
// so the two numberings must agree.
std::vector<CellInput> builtInCells() {
  std::vector<CellInput> cells;
  for (int n = 1; n <= kTestCount; ++n) {
    const TestDataSet& record = testRecord(n);
    cells.push_back({cellFromText(record.cell), static_cast<Centring>(record.latticeIndex),
                     TransformMatrix::identity()});
  }
  return cells;
}

// Built on the first call and then shared by reference, so both random benchmarks analyse the same
// cells. The lattice types take turns: 3000 = 14 * 214 + 4, so the first four types get one cell
// more.
const std::vector<CellInput>& randomCells() {
  static const std::vector<CellInput> cells = bench::randomBravaisCells(3000, 20261220, 0.5);
  return cells;
}

// Only the results of each analysis's first cell entry are counted; front() needs that list to be
// non-empty.
void analyseAll(benchmark::State& state, const std::vector<CellInput>& cells, bool first) {
  Settings settings;
  settings.firstResultOnly = first;
  size_t results = 0;
  for (auto _ : state) {
    for (const CellInput& cell : cells) {
      const Analysis analysis = analyse(cell, settings);
      results += analysis.cells.front().results.size();
      benchmark::DoNotOptimize(analysis);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cells.size()));
  // The sum covers all iterations, hence both divisions: 104 results in 2 iterations over 52 cells
  // give 1.
  state.counters["results/cell"] =
      benchmark::Counter(static_cast<double>(results) / static_cast<double>(state.iterations()) /
                         static_cast<double>(cells.size()));
}

// The temporary vector is built before the timed loop and lives until analyseAll returns.
void BM_AnalyseFirstResultBuiltIn(benchmark::State& s) { analyseAll(s, builtInCells(), true); }
void BM_AnalyseDescentBuiltIn(benchmark::State& s) { analyseAll(s, builtInCells(), false); }
void BM_AnalyseFirstResultRandom(benchmark::State& s) { analyseAll(s, randomCells(), true); }
void BM_AnalyseDescentRandom(benchmark::State& s) { analyseAll(s, randomCells(), false); }

BENCHMARK(BM_AnalyseFirstResultBuiltIn);
BENCHMARK(BM_AnalyseDescentBuiltIn);
BENCHMARK(BM_AnalyseFirstResultRandom);
BENCHMARK(BM_AnalyseDescentRandom);

}  // namespace
}  // namespace durnix
