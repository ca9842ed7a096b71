// The CSV rows of a record.
#include "formats/csv_record.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "screening/setting.h"

namespace durnix::formats {
namespace {

// Turns a record and its analysis into CSV rows of 96 fixed columns. appendCsvRecord decides how
// many rows there are and what each gets, and writeRow puts one row together, calling the append
// helpers for its column groups. After the first four columns each field is written as a comma
// followed by its text, so an absent group is just a run of commas of the right count. The header
// text, the order of the writes and those counts therefore have to change together. The screening
// and settings columns stay in the row, blank, when screening is off.
constexpr const char* kHeader =
    "id,place,stored_matrix,determinant_class,"
    "input_a,input_b,input_c,input_alpha,input_beta,input_gamma,"
    "su_a,su_b,su_c,su_alpha,su_beta,su_gamma,input_centring,"
    "reduced_a,reduced_b,reduced_c,reduced_alpha,reduced_beta,reduced_gamma,reduced_volume,"
    "level,system,code,centring,a,b,c,alpha,beta,gamma,volume,"
    "m11,m12,m13,m21,m22,m23,m31,m32,m33,fom,verdict,error,skipped,"
    "reported,reported_source,reported_number,reported_system,reported_lattice,"
    "lattice,fom_z,metric_su,comparison_criterion,comparison_error,comparison_su,flag,"
    "criterion_margin,verdict_margin,reduction_margin,stability_flags,"
    "same_lattice,same_verdict,same_setting,warnings,"
    "ideal_a,ideal_b,ideal_c,ideal_alpha,ideal_beta,ideal_gamma,input_setting_centring,"
    "input_setting_a,input_setting_b,input_setting_c,"
    "input_setting_alpha,input_setting_beta,input_setting_gamma,"
    "input_setting_m11,input_setting_m12,input_setting_m13,input_setting_m21,input_setting_m22,"
    "input_setting_m23,input_setting_m31,input_setting_m32,input_setting_m33,"
    "input_setting_ideal_a,input_setting_ideal_b,input_setting_ideal_c,"
    "input_setting_ideal_alpha,input_setting_ideal_beta,input_setting_ideal_gamma\n";

// The number of screening columns, from reported to warnings.
constexpr size_t kScreeningColumns = 20;

// Each value brings its own leading comma, so a call always adds six fields and must follow a
// field that is already written.
void appendNumbers(TextBuffer& out, const CellParameters& cell) {
  for (size_t k = 0; k < 6; ++k) {
    out += ',';
    appendRecordNumber(out, parameter(cell, k));
  }
}

// `count` empty fields.
void appendEmpty(TextBuffer& out, size_t count) { out.append(count, ','); }

// A field of the screening: a number to `digits` significant digits (as in the JSON Lines
// object), empty when there is none or it is not finite.
void appendDoubleField(TextBuffer& out, std::optional<double> value, int digits = 6) {
  out += ',';
  // The comma is already out, so returning here leaves an empty field and the later columns keep
  // their places. A non-finite value is left blank instead of reaching the row as inf or nan.
  if (!value || !std::isfinite(*value)) return;
  char text[40];
  const auto written =
      std::to_chars(text, text + sizeof text, *value, std::chars_format::general, digits);
  out.append(std::string_view(text, static_cast<size_t>(written.ptr - text)));
}

void appendTextField(TextBuffer& out, const std::optional<std::string>& text) {
  out += ',';
  if (text) appendCsvField(out, *text);
}

// A list in one field, its items separated by semicolons.
void appendListField(TextBuffer& out, const std::vector<std::string>& items) {
  // Joins first and escapes afterwards, so the list stays one CSV field whatever its items hold:
  // "a" and "b" become a;b, and an empty list gives an empty field.
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ";") + item;
  out += ',';
  appendCsvField(out, joined);
}

// The screening columns of a row: the record's group, the result's lattice and fit, and the
// comparison, margins and warnings of its stored matrix.
void appendScreening(TextBuffer& out, const std::optional<screening::ReportedGroup>* reported,
                     const screening::CellScreening* screened, size_t result) {
  // Three states arrive here: a null `reported` means screening is off and blanks all 20 columns,
  // a pointer to an empty optional means screening found no group, and a filled one gives the five
  // group columns.
  if (reported == nullptr) return appendEmpty(out, kScreeningColumns);
  if (*reported) {
    const screening::ReportedGroup& group = **reported;
    appendTextField(out, group.symbol);
    appendTextField(out, group.source);
    out += ',';
    // The comma is written either way, so an unknown group number leaves its column blank while
    // the symbol, source, system and lattice can still be filled.
    if (group.known) out.append(std::to_string(group.number));
    appendTextField(out, group.system);
    appendTextField(out, group.lattice);
  } else {
    appendEmpty(out, 5);
  }
  // Five of the 20 columns are written by now. The other 15 are lattice and fit (3), comparison
  // (4), stability (4), samples (3) and warnings (1).
  if (screened == nullptr) return appendEmpty(out, kScreeningColumns - 5);
  // `result` is a zero-based index into the screened results. A row without a result passes
  // SIZE_MAX, which fails this test and blanks the three result columns, while the comparison of
  // the stored matrix below is still written.
  if (result < screened->results.size()) {
    const screening::ResultScreening& r = screened->results[result];
    appendTextField(out, r.lattice);
    appendDoubleField(out, r.fomZ);
    // Three outcomes share one column: blank when there is no value, otherwise true or false. The
    // test on the optional comes first, so it is never dereferenced empty.
    out.append(!r.metricSu ? "," : *r.metricSu ? ",true" : ",false");
  } else {
    appendEmpty(out, 3);
  }
  const screening::Comparison& c = screened->comparison;
  appendTextField(out, c.criterion);
  appendTextField(out, c.error);
  appendTextField(out, c.su);
  appendTextField(out, std::string(screening::flagName(c.flag)));
  const std::optional<screening::Stability>& s = screened->stability;
  if (s) {
    appendDoubleField(out, s->criterionMargin);
    appendDoubleField(out, s->verdictMargin);
    appendDoubleField(out, s->reductionMargin);
    appendListField(out, s->flags);
  } else {
    appendEmpty(out, 4);
  }
  // The samples are optional inside the stability, which is itself optional, so the margins can be
  // filled while these three columns are blank.
  if (s && s->samples) {
    appendDoubleField(out, s->samples->sameLattice);
    appendDoubleField(out, s->samples->sameVerdict);
    appendDoubleField(out, s->samples->sameSetting);
  } else {
    appendEmpty(out, 3);
  }
  appendListField(out, screened->warnings);
}

// The settings columns of a result's row, as the JSON Lines object's `ideal` and
// `input_setting`: the ideal cell (10 significant digits), and the centring, cell, matrix and
// ideal cell of the result in the input's own axes; empty without them.
void appendSettingColumns(TextBuffer& out, const screening::ResultSettings* forms) {
  // One centring, six cell parameters, nine matrix elements and six parameters of the ideal cell:
  // 1 + 6 + 9 + 6 = 22. The six columns of the ideal cell before them are counted apart, because
  // they are filled even when there is no input setting.
  constexpr size_t kInputSettingColumns = 22;
  if (forms == nullptr) return appendEmpty(out, 6 + kInputSettingColumns);
  for (double value : forms->ideal) appendDoubleField(out, value, 10);
  if (!forms->input) return appendEmpty(out, kInputSettingColumns);
  const screening::InputSetting& setting = *forms->input;
  out += ',';
  out.append(centringLetter(setting.centring));
  for (double value : setting.cell) {
    out += ',';
    // Narrowed to float so that this cell and the matrix below go through the same number writer
    // as the cells and matrices of the earlier columns.
    appendRecordNumber(out, static_cast<float>(value));
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      out += ',';
      appendRecordNumber(out, static_cast<float>(setting.matrix(i, j)));
    }
  }
  for (double value : forms->inputIdeal) appendDoubleField(out, value, 10);
}

// Writes the rows of one record with the settings in force.
class CsvRecord {
 public:
  // Keeps a reference, not a copy, so the settings must outlive the writer. appendCsvRecord meets
  // this by making the writer a local of the call that received them.
  explicit CsvRecord(const RecordSettings& settings) : settings_(settings) {}

  // `screened` is the screening of `cell`, `reported` the record's group (with screening).
  void writeRow(const CellRecord& record, const CellAnalysis* cell,
                const ClassificationResult* result, size_t level, std::string_view error,
                const screening::CellScreening* screened,
                const std::optional<screening::ReportedGroup>* reported, TextBuffer& out,
                const screening::ResultSettings* forms = nullptr) const {
    // The first field has no leading comma. The place, and the separators up to the determinant
    // class, are written by hand for that reason, and every later group starts with its own comma.
    appendCsvField(out, record.name());
    out += ',';
    appendCsvField(out, record.place);
    out += ',';
    // The position and determinant class are written only when the settings loop over stored
    // matrices. Otherwise the single comma below separates two empty fields.
    if (cell != nullptr && inLoop()) {
      out.append(std::to_string(loopPosition(*cell)));
      out += ',';
      out.append(std::to_string(cell->determinantClass));
    } else {
      out += ',';
    }
    if (record.hasCell()) {
      appendNumbers(out, record.input.cell);
      for (float su : record.su) {
        out += ',';
        // A negative uncertainty marks one that is not given and leaves its field blank, while
        // zero is written as a number.
        if (su >= 0) appendRecordNumber(out, su);
      }
      out += ',';
      out.append(centringLetter(record.input.centring));
    } else {
      // Six cell parameters, six uncertainties and the centring make the 13 blanks.
      appendEmpty(out, 13);
    }
    if (cell != nullptr && cell->reduced) {
      appendNumbers(out, cell->reducedCell);
      out += ',';
      appendRecordNumber(out, cell->reducedVolume);
    } else {
      appendEmpty(out, 7);
    }
    if (result != nullptr) {
      out += ',';
      out.append(std::to_string(level));
      out += ',';
      out.append(systemName(result->system));
      out += ',';
      out.append(systemLetter(result->system));
      out += ',';
      out.append(centringLetter(result->centring));
      appendNumbers(out, result->cell);
      out += ',';
      appendRecordNumber(out, result->volume);
      // Elements go out row by row, m11, m12, m13, m21 and so on, as the header names them. This
      // transform is indexed from 1, unlike the input setting's matrix, which is indexed from 0.
      for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
          out += ',';
          appendRecordNumber(out, recordMatrixElement(result->transform(i, j)));
        }
      }
      out += ',';
      appendRecordNumber(out, result->figureOfMerit);
      out.append(result->verdict == Verdict::metric ? ",metric" : ",pseudo");
    } else {
      // Level, system, code and centring (4), cell and volume (7), matrix (9), figure of merit and
      // verdict (2) make 22.
      appendEmpty(out, 22);
    }
    out += ',';
    appendCsvField(out, error);
    out += ',';
    if (record.kind == RecordKind::skipped) appendCsvField(out, record.message);
    // Levels count from 1 and screened results from 0, so level 3 reads index 2.
    appendScreening(out, reported, screened, result != nullptr ? level - 1 : SIZE_MAX);
    appendSettingColumns(out, forms);
    out += '\n';
  }

 private:
  int loopPosition(const CellAnalysis& cell) const {
    return formats::loopPosition(cell, settings_);
  }
  bool inLoop() const { return settings_.loop != CellLoop::none; }

  const RecordSettings& settings_;
};

}  // namespace

std::string_view csvHeader() { return kHeader; }

void appendCsvRecord(TextBuffer& out, const CellRecord& record, const Analysis* analysis,
                     const screening::RecordScreening* screened, std::string_view error,
                     const RecordSettings& settings) {
  const CsvRecord writer(settings);
  std::optional<screening::ReportedGroup> group;
  // The pointer is taken before `group` has a value. The code below fills `group` in place, so
  // each row sees the final content through it.
  const std::optional<screening::ReportedGroup>* reported = settings.screen ? &group : nullptr;
  if (analysis == nullptr) {
    // Without an analysis there is no screening to take the group from, so the group stated in the
    // record is resolved here and the error or skipped row still shows it.
    if (settings.screen && record.reported) {
      group = screening::resolveReportedGroup(statedGroupOf(*record.reported));
    }
    return writer.writeRow(record, nullptr, nullptr, 0, error, nullptr, reported, out);
  }
  std::optional<screening::RecordScreening> screenedHere;
  // A screening handed in by the caller is used as it is; otherwise one is computed here.
  // `screenedHere` owns it at function scope because `screened` points into it until the last row
  // is written.
  if (settings.screen && screened == nullptr) {
    screened = &screenedHere.emplace(screenedRecord(record, *analysis, settings));
  }
  // Drops a screening passed in while the setting is off, so the result, comparison and settings
  // columns stay blank along with the reported group.
  if (!settings.screen) screened = nullptr;
  screening::Cell input{};
  if (screened != nullptr) {
    group = screened->reported;
    if (!screened->cells.empty()) input = screened->cells.front().input;
  }
  for (size_t k = 0; k < analysis->cells.size(); ++k) {
    const CellAnalysis& cell = analysis->cells[k];
    // Pairs the two lists by index, so the screening must hold one entry for each cell of the
    // analysis, in the same order.
    const screening::CellScreening* cellScreening = screened ? &screened->cells[k] : nullptr;
    const size_t shown = shownResults(cell, settings.levels);
    const std::string_view stop = stopReason(cell.stop);
    // A stored matrix with nothing to show still gets one row, with level 0, no result and its
    // stop reason in the error column. With three results shown, only the third row carries the
    // reason.
    if (shown == 0) writer.writeRow(record, &cell, nullptr, 0, stop, cellScreening, reported, out);
    for (size_t n = 0; n < shown; ++n) {
      // The stop belongs to the last row of the stored matrix.
      const std::string_view last = n + 1 == shown ? stop : std::string_view();
      const ClassificationResult& result = cell.results[n];
      // With the screening, the result's ideal cell and its input setting.
      std::optional<screening::ResultSettings> forms;
      if (screened) {
        // Worked out anew for each result from the one input cell taken above, which serves all
        // stored matrices of the record.
        forms = screening::resultSettings(input, record.input.centring, result,
                                          static_cast<double>(settings.analysis.axisCriterion));
      }
      writer.writeRow(record, &cell, &result, n + 1, last, cellScreening, reported, out,
                      forms ? &*forms : nullptr);
    }
  }
}

std::string csvRecord(const CellRecord& record, const Analysis* analysis,
                      const RecordSettings& settings) {
  TextBuffer out;
  appendWholeRecord(out, record, analysis, settings, appendCsvRecord);
  return out.str();
}

}  // namespace durnix::formats
