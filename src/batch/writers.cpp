// The output formats: text for people, JSON Lines and CSV for scripts.
#include "batch/writers.h"

#include <algorithm>
#include <string>

#include "formats/output_text.h"

namespace durnix::batch {

// Chooses a writer by output format and does the part of writing a record that is the same for
// each format. write() gives appendWholeRecord a callback that leads to the format's own
// writeRecord, then turns the returned outcome into counts. The base class keeps no counts itself:
// they go into the caller's Tally, which can be passed to end() after the last record.
std::unique_ptr<RecordWriter> makeTextWriter(const OutputSettings& settings);
std::unique_ptr<RecordWriter> makeJsonWriter(const OutputSettings& settings);
std::unique_ptr<RecordWriter> makeCsvWriter(const OutputSettings& settings);
std::unique_ptr<RecordWriter> makeSummaryWriter(const OutputSettings& settings);

std::unique_ptr<RecordWriter> makeWriter(const OutputSettings& settings) {
  switch (settings.format) {
    case OutputFormat::jsonl:
      return makeJsonWriter(settings);
    case OutputFormat::csv:
      return makeCsvWriter(settings);
    case OutputFormat::summary:
      return makeSummaryWriter(settings);
    case OutputFormat::text:
      break;
  }
  // Also reached by a value outside the enumerators, so each path returns a writer.
  return makeTextWriter(settings);
}

void RecordWriter::begin(TextBuffer&) const {}

void RecordWriter::end(const Tally&, TextBuffer&) const {}

void RecordWriter::write(const CellRecord& record, const Analysis* analysis, TextBuffer& out,
                         Tally& tally) const {
  ++tally.records;
  if (record.kind == RecordKind::fileError) ++tally.unreadableFiles;
  const RecordOutcome outcome = appendWholeRecord(
      out, record, analysis, settings_,
      [this](TextBuffer& text, const CellRecord& r, const Analysis* a,
             const screening::RecordScreening* screened, std::string_view error,
             const RecordSettings&) { writeRecord(r, a, screened, error, text); });
  tally.results += outcome.results;
  // The flag guards the use of `analysis`, which is null for a record that was not analysed.
  if (outcome.analysisWritten) {
    for (const CellAnalysis& cell : analysis->cells) {
      size_t type = kBravaisTypes.size();  // none
      for (const ClassificationResult& result : cell.results) {
        // Only the first metric result places the matrix; a matrix without one keeps the starting
        // index 14.
        if (result.verdict != Verdict::metric) continue;
        std::string symbol(systemLetter(result.system));
        symbol.append(centringLetter(result.centring));
        type = static_cast<size_t>(std::find(kBravaisTypes.begin(), kBravaisTypes.end(), symbol) -
                                   kBravaisTypes.begin());
        break;
      }
      // The symbol "mC" is at index 2 and raises bravais[2]; an unlisted symbol gives 14, the last
      // place.
      ++tally.bravais[std::min(type, kBravaisTypes.size())];
    }
  }
  switch (outcome.kind) {
    case RecordOutcome::analysed:
      ++tally.analysed;
      break;
    case RecordOutcome::error:
      ++tally.errors;
      break;
    case RecordOutcome::skipped:
      ++tally.skipped;
      break;
  }
}

}  // namespace durnix::batch
