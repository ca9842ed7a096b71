// Timing of the cell reduction and of the whole geometry path over the built-in test cells.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geometry/cell_geometry.h"
#include "geometry/reduction.h"
#include "geometry/transform.h"
#include "tables/matrix_table.h"
#include "tables/test_data.h"

namespace durnix {
namespace {

struct InputCell {
  CellParameters cell;
  Centring centring;
};

std::vector<InputCell> builtInCells() {
  std::vector<InputCell> cells;
  for (int n = 1; n <= kTestCount; ++n) {
    const TestDataSet& record = testRecord(n);
    cells.push_back({cellFromText(record.cell), static_cast<Centring>(record.latticeIndex)});
  }
  return cells;
}

// The start matrix of a cell through the identity of the cell loop, and its start metric.
struct Start {
  TransformMatrix transform;
  MetricTensor metric;
};

Start startOf(const InputCell& input) {
  const TransformMatrix transform =
      startMatrix(input.centring, kIdentityMatrix, TransformMatrix::identity());
  return {transform, transformMetric(metricOf(input.cell), transform)};
}

// One reduction from a prepared start metric. Arguments: a, b, c, the angle (all three
// equal) and the lattice index; the counter "applications" is the number of step matrices.
void BM_ReduceCell(benchmark::State& bench) {
  const auto a = static_cast<double>(bench.range(0));
  const auto angle = static_cast<double>(bench.range(1));
  const Start start = startOf(
      {CellParameters{stored(a), stored(a), stored(a), stored(angle), stored(angle), stored(angle)},
       static_cast<Centring>(bench.range(2))});
  int steps = 0;
  for (auto _ : bench) {
    ReductionGuard guard;
    const Reduced reduced = reduce(start.metric, start.transform, guard, nullptr);
    steps = reduced.steps;
    benchmark::DoNotOptimize(reduced);
  }
  bench.counters["applications"] = steps;
}
BENCHMARK(BM_ReduceCell)
    ->ArgNames({"a", "angle", "lattice"})
    ->Args({10, 90, 1})   // cubic P: already reduced, one application
    ->Args({10, 90, 4})   // cubic F: step 3 only
    ->Args({10, 90, 2})   // cubic I: eight applications
    ->Args({10, 90, 7});  // C-centred: four applications

// One reduction for each of the 52 built-in test cells, from their start metrics.
void BM_ReduceCellBuiltInCells(benchmark::State& bench) {
  std::vector<Start> starts;
  for (const InputCell& input : builtInCells()) starts.push_back(startOf(input));
  for (auto _ : bench) {
    for (const Start& start : starts) {
      ReductionGuard guard;
      const Reduced reduced = reduce(start.metric, start.transform, guard, nullptr);
      benchmark::DoNotOptimize(reduced);
    }
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(starts.size()));
}
BENCHMARK(BM_ReduceCellBuiltInCells);

// The whole geometry path of one stored matrix for each of the 52 built-in test cells:
// metric and volume of the input cell, start matrix, metric transformation, reduction,
// reduced cell and its volume, reciprocal metric and Cartesian frame.
void BM_GeometryPathBuiltInCells(benchmark::State& bench) {
  const std::vector<InputCell> cells = builtInCells();
  for (auto _ : bench) {
    for (const InputCell& input : cells) {
      const MetricTensor inputMetric = metricOf(input.cell);
      const float inputVolume = cellVolume(input.cell);
      const TransformMatrix start =
          startMatrix(input.centring, kIdentityMatrix, TransformMatrix::identity());
      ReductionGuard guard;
      const Reduced reduced = reduce(transformMetric(inputMetric, start), start, guard, nullptr);
      const CellParameters reducedCell = cellOf(reduced.metric);
      const float reducedVolume = cellVolume(reducedCell);
      const Frame frame = frameOf(reducedCell, reciprocalOf(reduced.metric));
      benchmark::DoNotOptimize(frame);
      benchmark::DoNotOptimize(inputVolume);
      benchmark::DoNotOptimize(reducedVolume);
    }
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(cells.size()));
}
BENCHMARK(BM_GeometryPathBuiltInCells);

}  // namespace
}  // namespace durnix
