// The output formats: text for people, JSON Lines and CSV for scripts.
#include "batch/writers.h"

#include <algorithm>

#include "formats/output_text.h"

namespace durnix::batch {

std::unique_ptr<RecordWriter> makeTextWriter(const OutputSettings& settings);
std::unique_ptr<RecordWriter> makeJsonWriter(const OutputSettings& settings);
std::unique_ptr<RecordWriter> makeCsvWriter(const OutputSettings& settings);

std::unique_ptr<RecordWriter> makeWriter(const OutputSettings& settings) {
  switch (settings.format) {
    case OutputFormat::jsonl:
      return makeJsonWriter(settings);
    case OutputFormat::csv:
      return makeCsvWriter(settings);
    case OutputFormat::text:
      break;
  }
  return makeTextWriter(settings);
}

void RecordWriter::begin(TextBuffer&) const {}

void RecordWriter::write(const CellRecord& record, const Analysis* analysis, TextBuffer& out,
                         Tally& tally) const {
  ++tally.records;
  if (record.kind == RecordKind::skipped) {
    ++tally.skipped;
    writeRecord(record, nullptr, {}, out);
    return;
  }
  if (record.kind != RecordKind::cell || analysis == nullptr || analysis->cells.empty()) {
    ++tally.errors;
    if (record.kind == RecordKind::fileError) ++tally.unreadableFiles;
    const bool stopped = record.kind == RecordKind::cell && analysis != nullptr;
    writeRecord(record, nullptr, stopped ? stopReason(analysis->stop) : record.message, out);
    return;
  }
  const size_t start = out.size();
  try {
    writeRecord(record, analysis, {}, out);
  } catch (const NonFiniteNumber& error) {
    out.truncate(start);
    ++tally.errors;
    writeRecord(record, nullptr, error.what(), out);
    return;
  }
  bool stopped = analysis->stop != Stop::none;
  for (const CellAnalysis& cell : analysis->cells) {
    tally.results += shownResults(cell);
    stopped = stopped || cell.stop != Stop::none;
  }
  ++(stopped ? tally.errors : tally.analysed);
}

size_t RecordWriter::shownResults(const CellAnalysis& cell) const {
  return settings_.levels == Levels::first ? std::min<size_t>(cell.results.size(), 1)
                                           : cell.results.size();
}

int RecordWriter::loopPosition(const CellAnalysis& cell) const {
  return cell.storedMatrix - storedMatrixRange(settings_.loop, settings_.determinantLimit).first +
         1;
}

}  // namespace durnix::batch
