// The JSON Lines object of a record: the project's data model, written by the batch program,
// returned by the Python package and downloaded from the page. New fields are added here and
// never renamed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "formats/output_text.h"
#include "formats/record.h"
#include "screening/screening.h"

namespace durnix::formats {

// The results of a stored matrix that a record shows: the whole descent, its first result, or
// the descent down to its first "metrically" symmetric result (all of it when none is).
enum class Levels { all, first, metric };

// What the record functions need besides the record and its analysis.
struct RecordSettings {
  Levels levels = Levels::all;
  CellLoop loop = CellLoop::none;  // the cell loop the analysis ran
  int determinantLimit = 1;        // the loop's largest determinant (class)
  // The screening of each record (reported group, uncertainties, comparison, margins): the
  // criteria the analysis ran with, the screening's own settings, and the flags of the records
  // to write (every record when empty). Without `screen` the screening fields are left out.
  Settings analysis{};
  screening::ScreeningSettings screening{};
  std::vector<screening::Flag> onlyFlags{};
  bool screen = true;
};

// The space group a record states, in the screening's terms.
screening::StatedGroup statedGroupOf(const ReportedSymmetry& reported);
// The screening of a record and its analysis with the settings in force.
screening::RecordScreening screenedRecord(const CellRecord& record, const Analysis& analysis,
                                          const RecordSettings& settings);
// Whether the flags asked for let a record with this screening be written: the flag of its
// first stored matrix is one of them.
bool shownByFlag(const screening::RecordScreening& screened, const RecordSettings& settings);

// The number of results of `cell` that `levels` shows.
size_t shownResults(const CellAnalysis& cell, Levels levels);
// The position of a stored matrix in the cell loop (1, 2, ...), as the console numbers it.
int loopPosition(const CellAnalysis& cell, const RecordSettings& settings);

// The numbers of a record as JSON Lines and CSV write them: the shortest text that reads back
// to the same single-precision value (appendShortest), a zero of either sign as 0.
void appendRecordNumber(TextBuffer& out, float value);
// An element of a result's or a reduction's matrix as the records write it: an element within
// 1e-5 of a multiple of 1/12 (the fractions the centrings and the stored matrices give) is the
// nearest single-precision value of that multiple, so that 1.013279e-06 is written 0 and
// 0.6666665 is written 0.6666667. The screens show the stored value as it is.
float recordMatrixElement(float value);

// Appends the JSON object of `record` and a line end: with `analysis`, one object a stored
// matrix; without (null), an error record with `error`, or a skipped record. `screened` is the
// screening of the record and its analysis (screenedRecord) when the caller has it; without
// it (null) the record is screened here, when the settings ask for the screening. Throws
// NonFiniteNumber when a number is not finite, with part of an object appended.
void appendJsonRecord(TextBuffer& out, const CellRecord& record, const Analysis* analysis,
                      const screening::RecordScreening* screened, std::string_view error,
                      const RecordSettings& settings);

// What a record written whole came to, for a tally.
struct RecordOutcome {
  enum Kind : uint8_t { analysed, error, skipped } kind = analysed;
  uint64_t results = 0;          // results written
  bool analysisWritten = false;  // the analysis was written (not replaced by an error record)
};

// Appends `record` with `append` (appendJsonRecord, appendCsvRecord or alike) whole: an error
// record with the analysis's stop when it has no stored matrix, the record's own message when
// it was not analysed, and an error record when a number of the analysis is not finite, none
// of its numbers written (with the core's stop as the reason when it stopped). An analysis that
// stopped before the end of its descent is an error. The record is screened once, for the
// flags asked for and for `append`.
template <typename Append>
RecordOutcome appendWholeRecord(TextBuffer& out, const CellRecord& record, const Analysis* analysis,
                                const RecordSettings& settings, Append append) {
  RecordOutcome outcome;
  // With flags asked for, only analysed records whose flag is among them are written.
  const bool filtered = !settings.onlyFlags.empty();
  if (record.kind == RecordKind::skipped) {
    if (!filtered) append(out, record, nullptr, nullptr, std::string_view(), settings);
    outcome.kind = RecordOutcome::skipped;
    return outcome;
  }
  outcome.kind = RecordOutcome::error;
  if (record.kind != RecordKind::cell || analysis == nullptr || analysis->cells.empty()) {
    const bool stopped = record.kind == RecordKind::cell && analysis != nullptr;
    if (filtered) return outcome;
    append(out, record, nullptr, nullptr,
           stopped ? stopReason(analysis->stop) : std::string_view(record.message), settings);
    return outcome;
  }
  const size_t start = out.size();
  std::optional<screening::RecordScreening> screened;
  if (settings.screen || filtered) screened = screenedRecord(record, *analysis, settings);
  const bool shown = !filtered || shownByFlag(*screened, settings);
  try {
    if (shown) {
      append(out, record, analysis, settings.screen ? &*screened : nullptr, std::string_view(),
             settings);
    }
  } catch (const NonFiniteNumber& failure) {
    // A cell the core stopped on (a degenerate one) may leave numbers that are not finite:
    // its stop says why better than the numbers do.
    std::string_view reason = failure.what();
    for (const CellAnalysis& cell : analysis->cells) {
      if (cell.stop != Stop::none && reason == failure.what()) reason = stopReason(cell.stop);
    }
    if (analysis->stop != Stop::none) reason = stopReason(analysis->stop);
    out.truncate(start);
    append(out, record, nullptr, nullptr, reason, settings);
    return outcome;
  }
  outcome.analysisWritten = true;
  bool stopped = analysis->stop != Stop::none;
  for (const CellAnalysis& cell : analysis->cells) {
    if (shown) outcome.results += shownResults(cell, settings.levels);
    stopped = stopped || cell.stop != Stop::none;
  }
  if (!stopped) outcome.kind = RecordOutcome::analysed;
  return outcome;
}

// The JSON Lines text of `record`, whole (see appendWholeRecord): one line an object.
std::string jsonRecord(const CellRecord& record, const Analysis* analysis,
                       const RecordSettings& settings);

}  // namespace durnix::formats
