// The screening's cost per cell: a record analysed and written as its JSON Lines object, with
// the screening fields (s.u.s given, so that every margin is computed; and without s.u.s) and
// without them, on 3000 fixed-seed random cells of the 14 Bravais lattices, the whole descent
// and the first result; and the perturbed copies of --stability-samples.
#include <benchmark/benchmark.h>

#include <vector>

#include "formats/json_record.h"
#include "random_cells.h"
#include "screening/screening.h"

namespace durnix {
namespace {

using formats::CellRecord;
using formats::RecordSettings;

std::vector<CellRecord> records(bool withSu) {
  std::vector<CellRecord> out;
  for (const CellInput& input : bench::randomBravaisCells(3000, 20261220, 0.05)) {
    CellRecord record;
    record.place = "bench";
    record.input = input;
    if (withSu) record.su = {0.002f, 0.002f, 0.002f, 0.02f, 0.02f, 0.02f};
    record.reported = formats::ReportedSymmetry{"P 1 21/c 1", "_space_group_name_H-M_alt", {}};
    out.push_back(record);
  }
  return out;
}

// Every record analysed and written: the work measured (kept apart for callgrind's
// --toggle-collect=*writeAll*).
[[gnu::noinline]] size_t writeAll(const std::vector<CellRecord>& cells,
                                  const RecordSettings& settings) {
  size_t bytes = 0;
  for (const CellRecord& record : cells) {
    const Analysis analysis =
        screening::analyseRecord(record.input, settings.analysis, settings.screening);
    bytes += formats::jsonRecord(record, &analysis, settings).size();
  }
  return bytes;
}

// mode 0: without the screening fields; 1: with them, no s.u.s; 2: with them and s.u.s.
void writeRecords(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const bool first = state.range(1) != 0;
  const std::vector<CellRecord> cells = records(mode == 2);
  RecordSettings settings;
  settings.levels = first ? formats::Levels::first : formats::Levels::all;
  settings.analysis.firstResultOnly = first;
  settings.screen = mode != 0;
  settings.screening.stabilitySamples = static_cast<int>(state.range(2));
  size_t bytes = 0;
  for (auto _ : state) bytes += writeAll(cells, settings);
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cells.size()));
}

// Arguments: screening mode, first result only, perturbed copies.
BENCHMARK(writeRecords)
    ->ArgNames({"screening", "first", "samples"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({2, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({2, 1, 0})
    ->Args({2, 1, 20})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace durnix
