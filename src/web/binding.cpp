// The page's binding to the analysis: the page's worker calls these functions of the
// WebAssembly module. Every text it shows is made here: the numbers in the programs' number
// pictures, the JSON Lines and CSV records with the batch program's record functions, so that
// the page shows and downloads the same bytes as the programs write.
//
// The inputs are files in the module's memory file system, read by the batch program's reader
// of input files (the same format detection, messages and places). Texts go back as JSON.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "formats/csv_record.h"
#include "formats/input_files.h"
#include "formats/input_format.h"
#include "formats/json_record.h"
#include "formats/number_text.h"
#include "formats/option_limits.h"
#include "formats/output_text.h"
#include "formats/record.h"
#include "pictures/number_format.h"
#include "screening/screening.h"
#include "state/numbers.h"

namespace durnix::web {
namespace {

using namespace durnix::formats;

// The pictures of the result screen and its axes table.
constexpr const char* kEdge = " ###.###";
constexpr const char* kAngle = " ###.##";
constexpr const char* kVolume = " #######.#";
constexpr const char* kElement = "##.##";
constexpr const char* kFom = " #.##";
constexpr const char* kRowIndex = "###";
constexpr const char* kProduct = " #";
constexpr const char* kPartners = "###";
constexpr const char* kAxisAngle = "####";
constexpr const char* kStoredElement = "###.#";

// The text handed back to the page; valid until the next call.
std::string returned;

const char* give(std::string text) {
  returned = std::move(text);
  return returned.c_str();
}

// A picture of a value, without the blanks around it; throws NonFiniteNumber for a value
// that no picture shows.
std::string picture(const char* form, float value) {
  const std::string text = formatPicture(form, checkedFinite(value));
  return std::string(trimmed(text));
}

void appendKey(TextBuffer& out, const char* key) {
  if (out.back() != '{' && out.back() != '[') out += ',';
  out += '"';
  out.append(key);
  out.append("\":");
}

void appendString(TextBuffer& out, const char* key, std::string_view text) {
  appendKey(out, key);
  appendJsonString(out, text);
}

void appendPicture(TextBuffer& out, const char* key, const char* form, float value) {
  appendString(out, key, picture(form, value));
}

// A number for sorting and drawing, never for showing.
void appendValue(TextBuffer& out, const char* key, float value) {
  appendKey(out, key);
  appendShortest(out, value);
}

// A number of the screening (double precision) with a fixed number of decimals, "" when it
// has none: deviations and uncertainties to 0.0001 degree, z values to 0.1.
std::string fixedText(std::optional<double> value, int decimals) {
  if (!value || !std::isfinite(*value)) return {};
  char text[400];
  const auto written =
      std::to_chars(text, text + sizeof text, *value, std::chars_format::fixed, decimals);
  return std::string(text, static_cast<size_t>(written.ptr - text));
}

void appendFixed(TextBuffer& out, const char* key, std::optional<double> value, int decimals) {
  appendString(out, key, fixedText(value, decimals));
}

void appendNullableText(TextBuffer& out, const char* key, const std::optional<std::string>& text) {
  appendKey(out, key);
  if (text) {
    appendJsonString(out, *text);
  } else {
    out.append("null");
  }
}

void appendTexts(TextBuffer& out, const char* key, const std::vector<std::string>& texts) {
  appendKey(out, key);
  out += '[';
  for (size_t n = 0; n < texts.size(); ++n) {
    if (n > 0) out += ',';
    appendJsonString(out, texts[n]);
  }
  out += ']';
}

void appendCell(TextBuffer& out, const char* key, const CellParameters& cell) {
  appendKey(out, key);
  out += '[';
  for (size_t k = 0; k < 6; ++k) {
    if (k > 0) out += ',';
    appendJsonString(out, picture(k < 3 ? kEdge : kAngle, parameter(cell, k)));
  }
  out += ']';
}

void appendCellValues(TextBuffer& out, const char* key, const CellParameters& cell) {
  appendKey(out, key);
  out += '[';
  for (size_t k = 0; k < 6; ++k) {
    if (k > 0) out += ',';
    appendShortest(out, parameter(cell, k));
  }
  out += ']';
}

// Rows of a matrix in a picture; `transposed` writes its columns as rows.
void appendMatrix(TextBuffer& out, const char* key, const Matrix3& m, const char* form,
                  bool transposed = false) {
  appendKey(out, key);
  out += '[';
  for (int i = 1; i <= 3; ++i) {
    out += i > 1 ? ",[" : "[";
    for (int j = 1; j <= 3; ++j) {
      if (j > 1) out += ',';
      appendJsonString(out, picture(form, transposed ? m(j, i) : m(i, j)));
    }
    out += ']';
  }
  out += ']';
}

// One row of the axes table: the console's columns.
std::string rowText(const std::array<float, 3>& row) {
  return picture(kRowIndex, row[0]) + " " + picture(kRowIndex, row[1]) + " " +
         picture(kRowIndex, row[2]);
}

void appendAxis(TextBuffer& out, const TwoFoldAxis& axis, size_t number, size_t count,
                const screening::AxisScreening* screened) {
  out += '{';
  if (screened != nullptr) {
    // The deviation recomputed in double precision from the input cell, its uncertainty from
    // the cell's s.u.s and their ratio.
    appendFixed(out, "delta", screened->delta, 4);
    appendFixed(out, "sigma", screened->sigma, 4);
    appendFixed(out, "z", screened->z, 1);
  }
  appendKey(out, "nr");
  out.append(std::to_string(number));
  appendPicture(out, "length", kEdge, axis.length);
  appendPicture(out, "partners", kPartners, axis.partners);
  appendString(out, "direct", rowText(axis.direct));
  appendString(out, "reciprocal", rowText(axis.reciprocal));
  appendPicture(out, "dot", kProduct, axis.indexProduct);
  appendPicture(out, "deviation", kFom, axis.deviation);
  appendValue(out, "deviationValue", axis.deviation);
  appendKey(out, "angles");
  out += '[';
  // The record holds the angles to nine axes, the most the classification uses.
  for (size_t j = 0; j < count && j < axis.angles.size(); ++j) {
    if (j > 0) out += ',';
    appendJsonString(out, picture(kAxisAngle, axis.angles[j]));
  }
  out.append("]}");
}

void appendResult(TextBuffer& out, const ClassificationResult& result,
                  const screening::ResultScreening* screened) {
  out += '{';
  if (screened != nullptr) {
    appendString(out, "lattice", screened->lattice);
    appendFixed(out, "fomZ", screened->fomZ, 1);
    appendString(out, "metricSu", !screened->metricSu ? "" : *screened->metricSu ? "yes" : "no");
  }
  std::string bravais(systemLetter(result.system));
  bravais.append(centringLetter(result.centring));
  appendString(out, "bravais", bravais);
  appendString(out, "system", systemName(result.system));
  appendString(out, "verdict", result.verdict == Verdict::metric ? "metrically" : "pseudo");
  appendCell(out, "cell", result.cell);
  appendPicture(out, "volume", kVolume, result.volume);
  appendMatrix(out, "matrix", result.transform, kElement);
  // The coordinate transformation: the inverse's transpose, as the screen shows it.
  appendMatrix(out, "coordinates", result.inverse, kElement, true);
  appendPicture(out, "fom", kFom, result.figureOfMerit);
  appendValue(out, "fomValue", result.figureOfMerit);
  appendKey(out, "axes");
  out += '[';
  for (size_t n = 0; n < result.axes.size(); ++n) {
    if (n > 0) out += ',';
    const bool withScreening = screened != nullptr && n < screened->axes.size();
    appendAxis(out, result.axes[n], n + 1, result.axes.size(),
               withScreening ? &screened->axes[n] : nullptr);
  }
  out.append("]}");
}

// One run of the page: its settings and every record read, kept so that a record's details
// and the downloads are made again from it when asked for (the analysis is cheap, its texts
// are not).
struct Run {
  Settings analysis;
  RecordSettings records;
  InputFormat format = InputFormat::automatic;
  TransformMatrix userMatrix = TransformMatrix::identity();
  std::vector<CellRecord> kept;
  std::atomic<uint64_t> bytesRead{0};
  std::unique_ptr<InputFiles> files;  // the file being read
};

std::unique_ptr<Run> run;

// The analysis of a record, as the batch program makes it (with the screening's settings); a
// record whose analysis fails becomes an error record.
std::optional<Analysis> analysed(CellRecord& record, const Run& r) {
  if (record.kind != RecordKind::cell) return std::nullopt;
  try {
    return screening::analyseRecord(record.input, r.analysis, r.records.screening);
  } catch (const std::exception& failure) {
    record.kind = RecordKind::analysisError;
    record.message = std::string("the analysis failed: ") + failure.what();
    return std::nullopt;
  }
}

// The comparison of the reported and the metric lattices, the margins of the decisions and
// the warnings of a stored matrix's screening.
void appendCellScreening(TextBuffer& out, const screening::CellScreening& screened) {
  appendKey(out, "comparison");
  out += '{';
  appendNullableText(out, "reported", screened.comparison.reported);
  appendNullableText(out, "criterion", screened.comparison.criterion);
  appendNullableText(out, "error", screened.comparison.error);
  appendNullableText(out, "su", screened.comparison.su);
  appendString(out, "flag", screening::flagName(screened.comparison.flag));
  out += '}';
  appendKey(out, "stability");
  if (!screened.stability) {
    out.append("null");
  } else {
    const screening::Stability& s = *screened.stability;
    out += '{';
    appendFixed(out, "criterionMargin", s.criterionMargin, 1);
    appendFixed(out, "verdictMargin", s.verdictMargin, 1);
    appendFixed(out, "reductionMargin", s.reductionMargin, 1);
    appendTexts(out, "flags", s.flags);
    appendKey(out, "samples");
    if (!s.samples) {
      out.append("null");
    } else {
      out += '{';
      appendKey(out, "n");
      out.append(std::to_string(s.samples->n));
      appendFixed(out, "sameLattice", s.samples->sameLattice, 3);
      appendFixed(out, "sameVerdict", s.samples->sameVerdict, 3);
      appendFixed(out, "sameSetting", s.samples->sameSetting, 3);
      out += '}';
    }
    out += '}';
  }
  appendTexts(out, "warnings", screened.warnings);
}

void appendStoredMatrix(TextBuffer& out, const CellAnalysis& cell, const Run& s,
                        const screening::CellScreening* screened) {
  out += '{';
  if (s.records.loop != CellLoop::none) {
    appendKey(out, "position");
    out.append(std::to_string(loopPosition(cell, s.records)));
    appendKey(out, "determinant");
    out.append(std::to_string(cell.determinantClass));
    appendMatrix(out, "storedMatrix", storedMatrix(cell.storedMatrix), kStoredElement);
  }
  appendCell(out, "input", cell.inputCell);
  appendPicture(out, "inputVolume", kVolume, cell.inputVolume);
  if (cell.reduced) {
    appendCell(out, "reduced", cell.reducedCell);
    appendPicture(out, "reducedVolume", kVolume, cell.reducedVolume);
  }
  appendKey(out, "found");
  out.append(std::to_string(cell.axesFound));
  appendKey(out, "noAxes");
  out.append(cell.reduced && cell.axes.empty() ? "true" : "false");
  appendKey(out, "results");
  out += '[';
  const size_t shown = shownResults(cell, s.records.levels);
  for (size_t n = 0; n < shown; ++n) {
    if (n > 0) out += ',';
    const bool withScreening = screened != nullptr && n < screened->results.size();
    appendResult(out, cell.results[n], withScreening ? &screened->results[n] : nullptr);
  }
  out += ']';
  appendString(out, "stop", cell.stop == Stop::none ? std::string_view() : stopReason(cell.stop));
  if (screened != nullptr) appendCellScreening(out, *screened);
  out += '}';
}

std::string_view kindName(RecordKind kind) {
  switch (kind) {
    case RecordKind::cell:
      return "cell";
    case RecordKind::readError:
      return "readError";
    case RecordKind::skipped:
      return "skipped";
    case RecordKind::fileError:
      return "fileError";
    case RecordKind::analysisError:
      return "analysisError";
  }
  return "cell";
}

// The page's view of a record: what the table and the details show.
void appendView(TextBuffer& out, const CellRecord& record, const Analysis* analysis,
                std::string_view error, const Run& s) {
  out += '{';
  appendString(out, "name", record.name());
  appendString(out, "place", record.place);
  appendString(out, "kind", kindName(record.kind));
  if (record.hasCell()) {
    appendString(out, "centring", centringLetter(record.input.centring));
    appendCell(out, "cell", record.input.cell);
    appendCellValues(out, "cellValues", record.input.cell);
    if (record.hasSu()) {
      appendKey(out, "su");
      out += '[';
      for (size_t k = 0; k < 6; ++k) {
        if (k > 0) out += ',';
        appendJsonString(
            out, record.su[k] < 0 ? std::string() : picture(k < 3 ? kEdge : kAngle, record.su[k]));
      }
      out += ']';
    }
    if (record.input.centring == Centring::X) {
      appendMatrix(out, "userMatrix", record.input.userMatrix, "###.##");
    }
  }
  if (record.kind == RecordKind::skipped) {
    appendString(out, "message", record.message);
  } else if (analysis == nullptr) {
    appendString(out, "message", error);
  } else {
    const screening::RecordScreening screened = screenedRecord(record, *analysis, s.records);
    // The space group the record states: its symbol and where it was read, and the lattice
    // the tables make of it.
    appendKey(out, "reported");
    if (!screened.reported) {
      out.append("null");
    } else {
      out += '{';
      appendString(out, "symbol", screened.reported->symbol);
      appendString(out, "source", screened.reported->source);
      appendString(out, "lattice", screened.reported->known ? screened.reported->lattice : "");
      appendString(out, "system", screened.reported->known ? screened.reported->system : "");
      appendString(out, "note", screened.reported->note);
      out += '}';
    }
    appendKey(out, "stored");
    out += '[';
    for (size_t n = 0; n < analysis->cells.size(); ++n) {
      if (n > 0) out += ',';
      appendStoredMatrix(out, analysis->cells[n], s,
                         n < screened.cells.size() ? &screened.cells[n] : nullptr);
    }
    out += ']';
  }
  out += '}';
}

// The view of a record whole: an error view when a number cannot be shown, as the records
// then are error records.
void appendWholeView(TextBuffer& out, const CellRecord& record, const Analysis* analysis,
                     const Run& s) {
  const size_t start = out.size();
  try {
    if (record.kind == RecordKind::skipped) return appendView(out, record, nullptr, {}, s);
    if (record.kind != RecordKind::cell || analysis == nullptr || analysis->cells.empty()) {
      const bool stopped = record.kind == RecordKind::cell && analysis != nullptr;
      return appendView(out, record, nullptr,
                        stopped ? stopReason(analysis->stop) : std::string_view(record.message), s);
    }
    appendView(out, record, analysis, {}, s);
  } catch (const NonFiniteNumber& failure) {
    out.truncate(start);
    CellRecord shown = record;
    shown.kind = RecordKind::analysisError;
    appendView(out, shown, nullptr, failure.what(), s);
  }
}

// The row of the table of cells: the record, its input cell, its first result or the reason
// why it has none. `jsonl` is the record's JSON Lines object as far as it was written, to
// tell an analysis with a number that is not finite, which makes an error record.
void appendSummary(TextBuffer& out, const CellRecord& record, const Analysis* analysis,
                   const Run& r, TextBuffer& scratch) {
  std::string reason;
  if (record.kind == RecordKind::skipped) {
    reason = "skipped: " + record.message;
  } else if (record.kind != RecordKind::cell) {
    reason = record.message;
  } else if (analysis == nullptr || analysis->cells.empty()) {
    reason = stopReason(analysis == nullptr ? Stop::none : analysis->stop);
  } else {
    // The screening's numbers are written as null when not finite: the check needs the
    // analysis's numbers only, without the screening's work.
    RecordSettings unscreened = r.records;
    unscreened.screen = false;
    scratch.clear();
    try {
      appendJsonRecord(scratch, record, analysis, nullptr, {}, unscreened);
    } catch (const NonFiniteNumber& failure) {
      reason = failure.what();
      analysis = nullptr;
    }
  }
  const ClassificationResult* first = nullptr;
  if (analysis != nullptr) {
    for (const CellAnalysis& cell : analysis->cells) {
      if (reason.empty() && cell.stop != Stop::none) reason = stopReason(cell.stop);
      if (first == nullptr && !cell.results.empty()) first = &cell.results.front();
    }
    if (reason.empty() && analysis->stop != Stop::none) reason = stopReason(analysis->stop);
  }
  out += '{';
  appendString(out, "name", record.name());
  appendString(out, "place", record.place);
  appendString(out, "kind", kindName(record.kind));
  if (record.hasCell()) {
    appendString(out, "centring", centringLetter(record.input.centring));
    appendCell(out, "cell", record.input.cell);
    appendCellValues(out, "cellValues", record.input.cell);
  }
  if (first != nullptr) {
    std::string bravais(systemLetter(first->system));
    bravais.append(centringLetter(first->centring));
    appendString(out, "bravais", bravais);
    appendString(out, "system", systemName(first->system));
    appendString(out, "verdict", first->verdict == Verdict::metric ? "metrically" : "pseudo");
    appendPicture(out, "fom", kFom, first->figureOfMerit);
    appendValue(out, "fomValue", first->figureOfMerit);
    // The flag of the comparison of the reported and the metric lattices, for the table: as
    // the batch program's text, only where the record states a group or has s.u.s (a long
    // table of bare cells is shown without the screening's work).
    if (record.reported || record.hasSu()) {
      const screening::RecordScreening screened = screenedRecord(record, *analysis, r.records);
      if (!screened.cells.empty()) {
        appendString(out, "flag", screening::flagName(screened.cells.front().comparison.flag));
      }
    }
  }
  appendString(out, "reason", reason);
  out += '}';
}

// The setting of a field of the page (by its id) and its limits: "" for the fields without
// limits of their own.
const OptionLimit* limitOfField(std::string_view field) {
  if (field == "criterion") return &kCriterionLimit;
  if (field == "error") return &kErrorLimit;
  if (field == "su-k") return &kSuKLimit;
  if (field == "su-floor") return &kSuFloorLimit;
  if (field == "stability-samples") return &kStabilitySamplesLimit;
  return nullptr;
}

// The message for the text of a setting's field, as the batch program gives it for its option,
// or "": the limited numbers, the assumed s.u.s (empty: none) and the user matrix.
std::string settingProblem(std::string_view field, std::string_view text) {
  if (const OptionLimit* limit = limitOfField(field)) {
    return optionValue(*limit, trimmed(text)).problem;
  }
  if (field == "assume-su") {
    return trimmed(text).empty() ? std::string() : assumedUncertainties(trimmed(text)).problem;
  }
  // The page sends the matrix always; none is the unit matrix.
  if (field == "matrix")
    return trimmed(text).empty() ? std::string() : userMatrixValue(text).problem;
  return "unknown setting " + std::string(field);
}

}  // namespace
}  // namespace durnix::web

using namespace durnix;
using namespace durnix::web;

extern "C" {

// The message for the text of cell parameter k (0..5) as the readers read it, or "".
EMSCRIPTEN_KEEPALIVE const char* durnix_check_parameter(int k, const char* text) {
  CellRecord record;
  const std::string_view value = trimmed(text);
  if (value.find_first_of(" \t,") != std::string_view::npos) {
    return give(std::string(kParameterNames[static_cast<size_t>(k)]) + ": " +
                quotedForMessage(value) + " is not a number");
  }
  readParameter(record, static_cast<size_t>(k), value);
  return give(record.kind == RecordKind::readError ? record.message : std::string());
}

// The message for the text of a setting's field (criterion, error, su-k, su-floor,
// stability-samples, assume-su, matrix), or "".
EMSCRIPTEN_KEEPALIVE const char* durnix_check_setting(const char* field, const char* text) {
  return give(settingProblem(field, text));
}

// The message for an element of the user matrix, or "".
EMSCRIPTEN_KEEPALIVE const char* durnix_check_element(const char* text) {
  const std::optional<MeasuredNumber> number = parseMeasured(trimmed(text));
  if (!number || number->su >= 0 || !std::isfinite(stored(number->value))) {
    return give("\"" + std::string(text) + "\" is not a number");
  }
  return give({});
}

// Starts a run with the page's settings, as the batch program's options name them: `format`
// as --input, `first` for --levels first, `loop` 0 none, 1 --super, 2 --sub with
// `determinant`, `matrix` m11,...,m33 for cells of centring X; the texts of --criterion,
// --error, --su-k, --su-floor, --assume-su (empty: none) and --stability-samples, and
// `prereduce`. Returns "" or the message of the first wrong setting, after its field's id and
// a tab.
EMSCRIPTEN_KEEPALIVE const char* durnix_start(const char* format, const char* criterion,
                                              const char* error, int first, int loop,
                                              int determinant, const char* matrix, const char* suK,
                                              const char* suFloor, const char* assumeSu,
                                              const char* samples, int prereduce) {
  run.reset();
  auto r = std::make_unique<Run>();
  const std::pair<const char*, const char*> fields[] = {
      {"criterion", criterion}, {"error", error},        {"su-k", suK},
      {"su-floor", suFloor},    {"assume-su", assumeSu}, {"stability-samples", samples},
      {"matrix", matrix}};
  for (const auto& [field, text] : fields) {
    const std::string problem = settingProblem(field, text);
    if (!problem.empty()) return give(std::string(field) + "\t" + problem);
  }
  // Held as the console holds its criteria: stored single-precision values.
  r->analysis.axisCriterion = stored(optionValue(kCriterionLimit, trimmed(criterion)).value);
  r->analysis.experimentalError = stored(optionValue(kErrorLimit, trimmed(error)).value);
  const std::optional<InputFormat> input = inputFormatOfName(format);
  if (!input) return give(std::string("format\tunknown input format \"") + format + "\"");
  r->format = *input;
  if (loop != 0) {
    const OptionValue limit = optionValue(kDeterminantLimit, std::to_string(determinant));
    if (!limit.problem.empty()) return give("determinant\t" + limit.problem);
    r->analysis.loop = loop == 1 ? CellLoop::super : CellLoop::sub;
    r->analysis.determinantLimit = determinant;
  }
  // Without a cell loop the descent may end after its first result; in a loop the next stored
  // matrix carries on from the last pass, so the whole descent is needed.
  r->analysis.firstResultOnly = first != 0 && r->analysis.loop == CellLoop::none;
  if (!trimmed(matrix).empty()) r->userMatrix = userMatrixValue(matrix).matrix;
  r->records.levels = first != 0 ? Levels::first : Levels::all;
  r->records.loop = r->analysis.loop;
  r->records.determinantLimit = r->analysis.determinantLimit;
  r->records.analysis = r->analysis;
  screening::ScreeningSettings& screen = r->records.screening;
  screen.suK = optionValue(kSuKLimit, trimmed(suK)).value;
  screen.suFloor = optionValue(kSuFloorLimit, trimmed(suFloor)).value;
  if (!trimmed(assumeSu).empty()) screen.assumedSu = assumedUncertainties(trimmed(assumeSu)).su;
  screen.stabilitySamples =
      static_cast<int>(optionValue(kStabilitySamplesLimit, trimmed(samples)).value);
  screen.prereduce = prereduce != 0;
  run = std::move(r);
  return give({});
}

// Starts reading the file `path` of the memory file system in the run.
EMSCRIPTEN_KEEPALIVE void durnix_read(const char* path) {
  if (!run) return;
  run->bytesRead = 0;
  run->files = std::make_unique<InputFiles>(std::vector<std::string>{path}, run->format,
                                            run->userMatrix, &run->bytesRead);
}

// The next records of the file, at most `count`, analysed and kept, as {"records":[row,..],
// "bytes":N,"done":B}: the rows of the table of cells and the bytes of the file read.
EMSCRIPTEN_KEEPALIVE const char* durnix_next(int count) {
  TextBuffer out, scratch;
  out.append("{\"records\":[");
  bool done = !run || !run->files;
  for (int n = 0; n < count && !done; ++n) {
    CellRecord record;
    if (!run->files->next(record)) {
      done = true;
      break;
    }
    const std::optional<Analysis> analysis = analysed(record, *run);
    if (n > 0) out += ',';
    appendSummary(out, record, analysis ? &*analysis : nullptr, *run, scratch);
    run->kept.push_back(std::move(record));
  }
  out.append("],\"bytes\":");
  out.append(std::to_string(run ? run->bytesRead.load() : 0));
  out.append(",\"done\":");
  out.append(done ? "true}" : "false}");
  if (done && run) run->files.reset();
  return give(out.str());
}

// The details of kept record `index`: every result with its cells, matrices and axes.
EMSCRIPTEN_KEEPALIVE const char* durnix_details(int index) {
  if (!run || index < 0 || static_cast<size_t>(index) >= run->kept.size()) return give("null");
  CellRecord record = run->kept[static_cast<size_t>(index)];
  const std::optional<Analysis> analysis = analysed(record, *run);
  TextBuffer out;
  appendWholeView(out, record, analysis ? &*analysis : nullptr, *run);
  return give(out.str());
}

// The JSON Lines (`csv` 0) or CSV rows (`csv` 1, without the header) of kept records
// first..last-1, as the batch program writes them.
EMSCRIPTEN_KEEPALIVE const char* durnix_records(int csv, int first, int last) {
  TextBuffer out;
  if (run) {
    const size_t end = std::min(static_cast<size_t>(std::max(last, 0)), run->kept.size());
    for (size_t n = static_cast<size_t>(std::max(first, 0)); n < end; ++n) {
      CellRecord record = run->kept[n];
      const std::optional<Analysis> analysis = analysed(record, *run);
      const Analysis* a = analysis ? &*analysis : nullptr;
      if (csv != 0) {
        appendWholeRecord(out, record, a, run->records, appendCsvRecord);
      } else {
        appendWholeRecord(out, record, a, run->records, appendJsonRecord);
      }
    }
  }
  return give(out.str());
}

// Ends the run, if any, and forgets its records.
EMSCRIPTEN_KEEPALIVE void durnix_end() { run.reset(); }

// The CSV header row.
EMSCRIPTEN_KEEPALIVE const char* durnix_csv_header() { return give(std::string(csvHeader())); }

// The criterion and the error as the chart marks them: {"criterion":{"picture":..,"value":..},
// "error":{..}}, a mark null when its text is no number.
EMSCRIPTEN_KEEPALIVE const char* durnix_marks(const char* criterion, const char* error) {
  TextBuffer out;
  out += '{';
  const char* keys[] = {"criterion", "error"};
  const char* texts[] = {criterion, error};
  for (int n = 0; n < 2; ++n) {
    appendKey(out, keys[n]);
    const std::optional<MeasuredNumber> number = parseMeasured(trimmed(texts[n]));
    const float value = number ? stored(number->value) : 0.0f;
    if (!number || !std::isfinite(value)) {
      out.append("null");
      continue;
    }
    out += '{';
    appendPicture(out, "picture", kFom, value);
    appendValue(out, "value", value);
    out += '}';
  }
  out += '}';
  return give(out.str());
}

}  // extern "C"
