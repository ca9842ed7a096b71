// Timing of the cell reduction and of the whole geometry path over the built-in test cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "analysis/analysis_state.h"
#include "geometry/cell_geometry.h"
#include "geometry/reduction.h"
#include "geometry/transform.h"
#include "tables/matrix_table.h"
#include "tables/test_data.h"

namespace durnix {
namespace {

// A fresh working record, as an analysis starts it.
struct Session {
  std::unique_ptr<AnalysisState> state = std::make_unique<AnalysisState>();
};

struct InputCell {
  CellParameters cell;
  int16_t latticeIndex;
};

std::vector<InputCell> builtInCells() {
  std::vector<InputCell> cells;
  for (int n = 1; n <= kTestCount; ++n) {
    const TestDataSet& record = testRecord(n);
    cells.push_back({cellFromText(record.cell), storedInt(record.latticeIndex)});
  }
  return cells;
}

// One reduceCell from a prepared start metric. Arguments: a, b, c, the angle (all three
// equal) and the lattice index; the counter "applications" is the number of step matrices.
void BM_ReduceCell(benchmark::State& bench) {
  Session session;
  AnalysisState& state = *session.state;
  const auto a = static_cast<double>(bench.range(0));
  state.workCell = CellParameters{stored(a),
                                  stored(a),
                                  stored(a),
                                  stored(static_cast<double>(bench.range(1))),
                                  stored(static_cast<double>(bench.range(1))),
                                  stored(static_cast<double>(bench.range(1)))};
  state.latticeIndex = static_cast<int16_t>(bench.range(2));
  metricFromCell(state);
  buildStartMatrix(state);
  transformMetric(state);
  const MetricTensor startMetric = state.metric;
  const Matrix3 startTransform = state.cellTransform;
  for (auto _ : bench) {
    state.metric = startMetric;
    state.cellTransform = startTransform;
    reduceCell(state);
    benchmark::DoNotOptimize(state.metric);
  }
  bench.counters["applications"] = state.reductionStepCount;
}
BENCHMARK(BM_ReduceCell)
    ->ArgNames({"a", "angle", "lattice"})
    ->Args({10, 90, 1})   // cubic P: already reduced, one application
    ->Args({10, 90, 4})   // cubic F: step 3 only
    ->Args({10, 90, 2})   // cubic I: eight applications
    ->Args({10, 90, 7});  // C-centred: four applications

// One reduceCell for each of the 52 built-in test cells, from their start metrics.
void BM_ReduceCellBuiltInCells(benchmark::State& bench) {
  Session session;
  AnalysisState& state = *session.state;
  std::vector<MetricTensor> metrics;
  std::vector<Matrix3> transforms;
  for (const InputCell& input : builtInCells()) {
    state.workCell = input.cell;
    state.latticeIndex = input.latticeIndex;
    metricFromCell(state);
    buildStartMatrix(state);
    transformMetric(state);
    metrics.push_back(state.metric);
    transforms.push_back(state.cellTransform);
  }
  for (auto _ : bench) {
    for (size_t n = 0; n < metrics.size(); ++n) {
      state.metric = metrics[n];
      state.cellTransform = transforms[n];
      reduceCell(state);
      benchmark::DoNotOptimize(state.metric);
    }
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(metrics.size()));
}
BENCHMARK(BM_ReduceCellBuiltInCells);

// The whole geometry path of the run loop for each of the 52 built-in test cells: metric
// and volume of the input cell, start matrix, metric transformation, reduction, reduced
// cell and its volume, reciprocal metric and Cartesian frame.
void BM_GeometryPathBuiltInCells(benchmark::State& bench) {
  Session session;
  AnalysisState& state = *session.state;
  const std::vector<InputCell> cells = builtInCells();
  for (auto _ : bench) {
    for (const InputCell& input : cells) {
      state.workCell = input.cell;
      state.latticeIndex = input.latticeIndex;
      metricFromCell(state);
      const float inputVolume = cellVolume(state, state.workCell);
      buildStartMatrix(state);
      transformMetric(state);
      reduceCell(state);
      cellFromMetric(state);
      const float reducedVolume = cellVolume(state, state.workCell);
      computeReciprocalMetric(state);
      buildOrthoMatrix(state);
      benchmark::DoNotOptimize(state.fracMatrix);
      benchmark::DoNotOptimize(inputVolume);
      benchmark::DoNotOptimize(reducedVolume);
    }
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(cells.size()));
}
BENCHMARK(BM_GeometryPathBuiltInCells);

}  // namespace
}  // namespace durnix
