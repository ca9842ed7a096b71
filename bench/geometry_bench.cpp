// Timing of the cell reduction and of the whole geometry path over the built-in test cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "console/console.h"
#include "console/memory_terminal.h"
#include "geometry/cell_geometry.h"
#include "geometry/reduction.h"
#include "geometry/transform.h"
#include "state/program_state.h"
#include "tables/matrix_table.h"
#include "tables/test_data.h"

namespace durnix {
namespace {

// A loaded state on an in-memory console, as after start-up.
struct Session {
  Session() {
    state->degToRad = stored(std::atan(1.0) / 45.0);
    loadTables(*state, console);
    state->loopIndex = kIdentityMatrix;
    state->userMatrix = Matrix3::identity();
  }
  MemoryTerminal terminal;
  Console console{terminal};
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
};

struct InputCell {
  CellParameters cell;
  int16_t latticeIndex;
};

std::vector<InputCell> builtInCells() {
  std::vector<InputCell> cells;
  for (int n = 1; n <= kTestCount; ++n) {
    const TestDataSet& record = testRecord(n);
    auto value = [&](size_t k) { return std::strtof(record.cell[k], nullptr); };
    cells.push_back({{value(0), value(1), value(2), value(3), value(4), value(5)},
                     storedInt(record.latticeIndex)});
  }
  return cells;
}

// One reduceCell from a prepared start metric. Arguments: a, b, c, the angle (all three
// equal) and the lattice index; the counter "applications" is the number of step matrices.
void BM_ReduceCell(benchmark::State& bench) {
  Session session;
  ProgramState& state = *session.state;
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
    reduceCell(state, session.console);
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
  ProgramState& state = *session.state;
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
      reduceCell(state, session.console);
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
  ProgramState& state = *session.state;
  const std::vector<InputCell> cells = builtInCells();
  for (auto _ : bench) {
    for (const InputCell& input : cells) {
      state.workCell = input.cell;
      state.latticeIndex = input.latticeIndex;
      metricFromCell(state);
      state.inputVolume = cellVolume(state, session.console, state.workCell);
      buildStartMatrix(state);
      transformMetric(state);
      reduceCell(state, session.console);
      cellFromMetric(state);
      state.reducedVolume = cellVolume(state, session.console, state.workCell);
      computeReciprocalMetric(state);
      buildOrthoMatrix(state);
      benchmark::DoNotOptimize(state.fracMatrix);
      benchmark::DoNotOptimize(state.reducedVolume);
    }
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(cells.size()));
}
BENCHMARK(BM_GeometryPathBuiltInCells);

}  // namespace
}  // namespace durnix
