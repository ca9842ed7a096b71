// The JSON Lines object of a record: the project's data model.
#include "formats/json_record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "screening/setting.h"

namespace durnix::formats {
namespace {

// Writes a record as JSON text straight into a TextBuffer, piece by piece, without building a tree
// first. appendJsonRecord chooses between one object for each stored matrix and a single object
// without a cell, and JsonRecord::writeObject puts the members in their order using the small
// writers here. Null pointers carry the choices: no cell gives null or empty lists, and no
// reported pointer leaves the screening members out. Several helpers begin with a comma, so they
// can only continue an object that already has a member. Single-precision numbers go through
// appendRecordNumber, the screening's doubles through appendDouble.
void appendCell(TextBuffer& out, const CellParameters& cell) {
  out += '[';
  for (size_t k = 0; k < 6; ++k) {
    if (k > 0) out += ',';
    appendRecordNumber(out, parameter(cell, k));
  }
  out += ']';
}

// How the elements of a matrix are written: as computed (an input), or as recordMatrixElement.
enum class Elements { asGiven, fractions };

// Row i of the list is row i of the matrix.
void appendMatrix(TextBuffer& out, const Matrix3& m, Elements elements = Elements::fractions) {
  out += '[';
  for (int i = 1; i <= 3; ++i) {
    out += i > 1 ? ",[" : "[";
    for (int j = 1; j <= 3; ++j) {
      if (j > 1) out += ',';
      // An input matrix must come back as it was given, so 0.33334 is kept there, while in a
      // computed matrix it is written as the float nearest to 1/3.
      appendRecordNumber(out,
                         elements == Elements::fractions ? recordMatrixElement(m(i, j)) : m(i, j));
    }
    out += ']';
  }
  out += ']';
}

// Unlike matrix elements, these values are not moved to twelfths.
void appendFields(TextBuffer& out, const std::array<float, 3>& fields) {
  out += '[';
  for (size_t n = 0; n < 3; ++n) {
    if (n > 0) out += ',';
    appendRecordNumber(out, fields[n]);
  }
  out += ']';
}

// For texts where empty means absent. A text that may be present and empty needs
// appendOptionalText, which writes "" for it.
void appendTextOrNull(TextBuffer& out, std::string_view text) {
  if (text.empty()) {
    out.append("null");
  } else {
    appendJsonString(out, text);
  }
}

// A double of the screening to `digits` significant digits (deviations 10: they are exact
// to about 1e-12 degree; uncertainties, z values, margins and fractions 6: first-order
// estimates whose central differences leave noise in the last digits); null when it has none
// or is not finite.
void appendDouble(TextBuffer& out, std::optional<double> value, int digits = 6) {
  // A missing screening value costs only its own member, whereas a non-finite number of the
  // analysis abandons the whole object by an exception.
  if (!value || !std::isfinite(*value)) {
    out.append("null");
    return;
  }
  char text[40];
  // The result needs no error check: with at most 10 digits, a sign, a point, leading zeros and an
  // exponent stay well below 40 characters.
  const auto written =
      std::to_chars(text, text + sizeof text, *value, std::chars_format::general, digits);
  out.append(std::string_view(text, static_cast<size_t>(written.ptr - text)));
}

void appendBool(TextBuffer& out, std::optional<bool> value) {
  // The empty case is tested first, so *value is read only when it exists.
  out.append(!value ? "null" : *value ? "true" : "false");
}

void appendOptionalText(TextBuffer& out, const std::optional<std::string>& text) {
  if (text) {
    appendJsonString(out, *text);
  } else {
    out.append("null");
  }
}

void appendTexts(TextBuffer& out, const std::vector<std::string>& texts) {
  out += '[';
  for (size_t n = 0; n < texts.size(); ++n) {
    if (n > 0) out += ',';
    appendJsonString(out, texts[n]);
  }
  out += ']';
}

// The reported group: the symbol and its source as read, what the tables make of it, and a
// note when they do not know it.
void appendReported(TextBuffer& out, const std::optional<screening::ReportedGroup>& group) {
  if (!group) {
    out.append("null");
    return;
  }
  out.append("{\"symbol\":");
  appendJsonString(out, group->symbol);
  out.append(",\"source\":");
  appendJsonString(out, group->source);
  out.append(",\"number\":");
  // The number means something only for a known group; otherwise null is written here and the note
  // below gives the reason.
  out.append(group->known ? std::to_string(group->number) : std::string("null"));
  out.append(",\"system\":");
  appendTextOrNull(out, group->system);
  out.append(",\"lattice\":");
  appendTextOrNull(out, group->lattice);
  if (!group->known) {
    out.append(",\"note\":");
    appendJsonString(out, group->note);
  }
  out += '}';
}

// Continues the axis object that appendAxes has opened, hence the leading comma and no closing
// brace.
void appendAxisScreening(TextBuffer& out, const screening::AxisScreening& axis) {
  out.append(",\"delta\":");
  appendDouble(out, axis.delta, 10);
  out.append(",\"sigma\":");
  appendDouble(out, axis.sigma);
  out.append(",\"z\":");
  appendDouble(out, axis.z);
}

void appendComparison(TextBuffer& out, const screening::Comparison& c) {
  out.append("{\"reported\":");
  appendOptionalText(out, c.reported);
  out.append(",\"criterion\":");
  appendOptionalText(out, c.criterion);
  out.append(",\"error\":");
  appendOptionalText(out, c.error);
  out.append(",\"su\":");
  appendOptionalText(out, c.su);
  out.append(",\"flag\":");
  appendJsonString(out, screening::flagName(c.flag));
  out += '}';
}

// Null stands for the whole object when there is no stability result; samples has its own null
// inside an existing one.
void appendStability(TextBuffer& out, const std::optional<screening::Stability>& s) {
  if (!s) {
    out.append("null");
    return;
  }
  out.append("{\"criterion_margin\":");
  appendDouble(out, s->criterionMargin);
  out.append(",\"verdict_margin\":");
  appendDouble(out, s->verdictMargin);
  out.append(",\"reduction_margin\":");
  appendDouble(out, s->reductionMargin);
  out.append(",\"flags\":");
  appendTexts(out, s->flags);
  out.append(",\"samples\":");
  if (s->samples) {
    out.append("{\"n\":");
    out.append(std::to_string(s->samples->n));
    out.append(",\"same_lattice\":");
    appendDouble(out, s->samples->sameLattice);
    out.append(",\"same_verdict\":");
    appendDouble(out, s->samples->sameVerdict);
    out.append(",\"same_setting\":");
    appendDouble(out, s->samples->sameSetting);
    out += '}';
  } else {
    out.append("null");
  }
  out += '}';
}

// Writes the objects of one record with the settings in force.
class JsonRecord {
 public:
  // The settings are kept by reference and must outlive the writer, so a temporary must not be
  // passed.
  explicit JsonRecord(const RecordSettings& settings) : settings_(settings) {}

  // `screened` is the screening of `cell`, `reported` the record's group (with screening).
  void writeObject(const CellRecord& record, const CellAnalysis* cell, std::string_view error,
                   const screening::CellScreening* screened,
                   const std::optional<screening::ReportedGroup>* reported, TextBuffer& out) const {
    out.append("{\"schema\":1,\"id\":");
    appendJsonString(out, record.name());
    out.append(",\"place\":");
    appendJsonString(out, record.place);
    // These members exist only when a cell loop ran, since the position is counted within that
    // loop's range.
    if (cell != nullptr && inLoop()) {
      out.append(",\"stored_matrix\":");
      out.append(std::to_string(loopPosition(*cell)));
      out.append(",\"determinant_class\":");
      out.append(std::to_string(cell->determinantClass));
      out.append(",\"stored_transform\":");
      appendMatrix(out, storedMatrix(cell->storedMatrix));
    }
    out.append(",\"input\":");
    if (record.hasCell()) {
      appendInput(out, record);
    } else {
      out.append("null");
    }
    // The pointer decides whether the member appears, the optional behind it decides its value: a
    // screened record that states no group still has "reported":null.
    if (reported != nullptr) {
      out.append(",\"reported\":");
      appendReported(out, *reported);
    }
    out.append(",\"reduced\":");
    // A cell whose reduction did not finish gives null here, but its axes and results are still
    // written from whatever lists it holds.
    if (cell != nullptr && cell->reduced) {
      out.append("{\"cell\":");
      appendCell(out, cell->reducedCell);
      out.append(",\"volume\":");
      appendRecordNumber(out, cell->reducedVolume);
      out.append(",\"matrix\":");
      appendMatrix(out, cell->reductionMatrix);
      out += '}';
    } else {
      out.append("null");
    }
    out.append(",\"axes\":[");
    if (cell != nullptr) appendAxes(out, *cell, screened);
    out.append("],\"results\":[");
    if (cell != nullptr) appendResults(out, record, *cell, screened);
    out += ']';
    if (reported != nullptr) {
      out.append(",\"comparison\":");
      // A record without an analysis keeps the same members as an analysed one when screening is
      // on: comparison and stability are null and warnings is an empty list.
      if (screened != nullptr) {
        appendComparison(out, screened->comparison);
      } else {
        out.append("null");
      }
      out.append(",\"stability\":");
      appendStability(out, screened != nullptr ? screened->stability : std::nullopt);
      out.append(",\"warnings\":");
      appendTexts(out, screened != nullptr ? screened->warnings : std::vector<std::string>{});
    }
    out.append(",\"error\":");
    appendTextOrNull(out, error);
    out.append(",\"skipped\":");
    // Both branches give a temporary string, which lives until the call ends, so the view passed
    // on stays valid. A message of a record that was not skipped arrives through error instead.
    appendTextOrNull(out, record.kind == RecordKind::skipped ? record.message : std::string());
    // Unlike error and skipped, this member is left out when there is nothing to say.
    if (!record.notes.empty()) {
      // How the record was read where a reader had to decide (R given on rhombohedral axes).
      out.append(",\"notes\":");
      appendTexts(out, record.notes);
    }
    out.append("}\n");
  }

  static void appendInput(TextBuffer& out, const CellRecord& record) {
    out.append("{\"cell\":");
    appendCell(out, record.input.cell);
    out.append(",\"su\":");
    if (record.hasSu()) {
      out += '[';
      for (size_t k = 0; k < 6; ++k) {
        if (k > 0) out += ',';
        // A negative entry marks a value that is absent. It becomes null rather than being
        // dropped, so the list keeps six places: 0.01, -1, 0.02 starts as [0.01,null,0.02.
        if (record.su[k] < 0) {
          out.append("null");
        } else {
          appendRecordNumber(out, record.su[k]);
        }
      }
      out += ']';
    } else {
      out.append("null");
    }
    out.append(",\"centring\":");
    appendJsonString(out, centringLetter(record.input.centring));
    // The matrix is written only for this centring value, and unrounded because it is input.
    if (record.input.centring == Centring::X) {
      out.append(",\"user_matrix\":");
      appendMatrix(out, record.input.userMatrix, Elements::asGiven);
    }
    out += '}';
  }

  static void appendAxes(TextBuffer& out, const CellAnalysis& cell,
                         const screening::CellScreening* screened) {
    for (size_t n = 0; n < cell.axes.size(); ++n) {
      const TwoFoldAxis& axis = cell.axes[n];
      out.append(n > 0 ? ",{\"direct\":" : "{\"direct\":");
      appendFields(out, axis.direct);
      out.append(",\"reciprocal\":");
      appendFields(out, axis.reciprocal);
      out.append(",\"deviation\":");
      appendRecordNumber(out, axis.deviation);
      out.append(",\"length\":");
      appendRecordNumber(out, axis.length);
      // The screening's axes are matched to the cell's by index alone, so both lists must keep the
      // same order.
      if (screened != nullptr) appendAxisScreening(out, screened->axes.at(n));
      out += '}';
    }
  }

  void appendResults(TextBuffer& out, const CellRecord& record, const CellAnalysis& cell,
                     const screening::CellScreening* screened) const {
    // appendWholeRecord counts written results with the same function, so its tally holds only
    // while this loop uses that limit.
    const size_t shown = shownResults(cell);
    // The settings of each result, with the screening: in double on the input values.
    const screening::Cell input = screened != nullptr ? screened->input : screening::Cell{};
    for (size_t n = 0; n < shown; ++n) {
      const ClassificationResult& result = cell.results[n];
      const screening::ResultScreening* fit =
          screened != nullptr ? &screened->results.at(n) : nullptr;
      if (n > 0) out += ',';
      appendResult(out, result, fit);
      // Without screening the object ends here, because the settings below are computed from the
      // screening's input cell.
      if (fit == nullptr) {
        out += '}';
        continue;
      }
      // Computed with the axis criterion the analysis ran with, so settings.analysis must be the
      // settings of that run.
      const screening::ResultSettings forms =
          screening::resultSettings(input, record.input.centring, result,
                                    static_cast<double>(settings_.analysis.axisCriterion));
      appendSetting(out, "standard", forms.ideal);
      // The same result in the input's own axes, where the input already is a conventional
      // cell of its lattice: an object of the same members inside it.
      out.append(",\"input_setting\":");
      if (forms.input) {
        // The same fit is passed for both objects, so the inner one repeats the lattice, fom_z and
        // metric_su of the outer one.
        appendResult(out, screening::inputSettingResult(result, *forms.input), fit);
        appendSetting(out, "input", forms.inputIdeal);
        // Closes the inner object; the brace after the branches closes the result itself.
        out += '}';
      } else {
        out.append("null");
      }
      out += '}';
    }
  }

  // A result's object up to its closing brace, the screening's fit of it with `fit`.
  static void appendResult(TextBuffer& out, const ClassificationResult& result,
                           const screening::ResultScreening* fit) {
    // The brace opened here is left open because the caller may add settings before closing it.
    out.append("{\"system\":");
    appendJsonString(out, systemName(result.system));
    out.append(",\"code\":");
    appendJsonString(out, systemLetter(result.system));
    out.append(",\"centring\":");
    appendJsonString(out, centringLetter(result.centring));
    out.append(",\"bravais\":");
    // The system's letter followed by the centring's: "c" and "F" give "cF".
    std::string bravais(systemLetter(result.system));
    bravais.append(centringLetter(result.centring));
    appendJsonString(out, bravais);
    if (fit != nullptr) {
      out.append(",\"lattice\":");
      appendJsonString(out, fit->lattice);
    }
    out.append(",\"cell\":");
    appendCell(out, result.cell);
    out.append(",\"volume\":");
    appendRecordNumber(out, result.volume);
    out.append(",\"matrix\":");
    appendMatrix(out, result.transform);
    out.append(",\"inverse\":");
    appendMatrix(out, result.inverse);
    out.append(",\"fom\":");
    appendRecordNumber(out, result.figureOfMerit);
    out.append(",\"verdict\":");
    out.append(result.verdict == Verdict::metric ? "\"metric\"" : "\"pseudo\"");
    // These two come from the screening and are left out without it, while the verdict above is
    // the analysis's own.
    if (fit != nullptr) {
      out.append(",\"fom_z\":");
      appendDouble(out, fit->fomZ);
      out.append(",\"metric_su\":");
      appendBool(out, fit->metricSu);
    }
  }

  // The setting of a result ("standard" or "input") and its ideal cell (10 significant
  // digits, as the deviations: the ideal cell is recomputed in double through the library's
  // trigonometric functions, whose last bits differ from one C library to another).
  static void appendSetting(TextBuffer& out, std::string_view setting,
                            const screening::Cell& ideal) {
    // Continues an open result object, as the leading comma shows, and closes only the ideal
    // object.
    out.append(",\"setting\":");
    appendJsonString(out, setting);
    out.append(",\"ideal\":{");
    static constexpr const char* kNames[] = {"a", "b", "c", "alpha", "beta", "gamma"};
    for (size_t k = 0; k < 6; ++k) {
      if (k > 0) out += ',';
      appendJsonString(out, kNames[k]);
      out += ':';
      // A value that is not finite becomes null here, so the six names are always present.
      appendDouble(out, ideal[k], 10);
    }
    out += '}';
  }

 private:
  size_t shownResults(const CellAnalysis& cell) const {
    return formats::shownResults(cell, settings_.levels);
  }
  int loopPosition(const CellAnalysis& cell) const {
    return formats::loopPosition(cell, settings_);
  }
  bool inLoop() const { return settings_.loop != CellLoop::none; }

  const RecordSettings& settings_;
};

}  // namespace

void appendRecordNumber(TextBuffer& out, float value) {
  // Minus zero compares equal to 0, so it is replaced by plus zero and no "-0" is written.
  appendShortest(out, value == 0 ? 0.0f : value);
}

float recordMatrixElement(float value) {
  const double x = static_cast<double>(value) * 12.0;  // exact: 12 has two significant bits
  // The limit also protects the conversion to int64_t below, which is undefined for NaN and for
  // values out of range. Written as a negated comparison, it is true for NaN.
  if (!(std::fabs(x) < 1e9)) return value;  // far beyond any matrix of the analysis (or NaN)
  // The conversion cuts towards zero, so half is added away from zero to round: -0.249999 gives
  // -2.999988, then -3.499988, then -3.
  const double twelfths = static_cast<double>(static_cast<int64_t>(x + (x < 0 ? -0.5 : 0.5)));
  if (x == twelfths) return value;  // a whole number of twelfths already (0, 1, -0.5, ...)
  // Decides between noise and a different number: 0.33334 is 6.7e-6 from 4/12 and is replaced,
  // 0.3334 is 6.7e-5 away and stays.
  if (!(std::fabs(static_cast<double>(value) - twelfths / 12.0) <= 1e-5)) return value;
  // The nearest float to twelfths / 12: of the float nearest in double and its neighbours,
  // the one whose twelvefold is closest to the whole number (12 g is exact in double).
  const float guess = static_cast<float>(twelfths / 12.0);
  // Exact twelfths that a float can hold, such as 0.25 or 0, end here; 1/3 cannot be held and goes
  // on to the neighbours.
  if (12.0 * static_cast<double>(guess) == twelfths) return guess;
  float best = guess;
  for (float g : {std::nextafter(guess, -INFINITY), std::nextafter(guess, INFINITY)}) {
    // The strict comparison keeps the guess on a tie.
    if (std::fabs(12.0 * g - twelfths) < std::fabs(12.0 * best - twelfths)) best = g;
  }
  return best;
}

size_t shownResults(const CellAnalysis& cell, Levels levels) {
  switch (levels) {
    case Levels::first:
      // The minimum keeps the count at 0 for a cell without results.
      return std::min<size_t>(cell.results.size(), 1);
    case Levels::metric:
      for (size_t n = 0; n < cell.results.size(); ++n) {
        // The count includes the metric result: when the first one has index 2, three results are
        // shown. Without one, the loop ends and the whole list is shown.
        if (cell.results[n].verdict == Verdict::metric) return n + 1;
      }
      break;
    case Levels::all:
      break;
  }
  return cell.results.size();
}

int loopPosition(const CellAnalysis& cell, const RecordSettings& settings) {
  // The range's first matrix has position 1: with a range that starts at 5, stored matrix 7 has
  // position 3.
  return cell.storedMatrix - storedMatrixRange(settings.loop, settings.determinantLimit).first + 1;
}

void appendJsonRecord(TextBuffer& out, const CellRecord& record, const Analysis* analysis,
                      const screening::RecordScreening* screened, std::string_view error,
                      const RecordSettings& settings) {
  const JsonRecord writer(settings);
  if (!settings.screen) {
    // A record without an analysis gives one object carrying the caller's error. In the loop below
    // each object has its own cell's stop reason instead, and error is not used.
    if (analysis == nullptr)
      return writer.writeObject(record, nullptr, error, nullptr, nullptr, out);
    // An analysis without cells would write nothing at all; appendWholeRecord therefore turns that
    // case into an error record before calling.
    for (const CellAnalysis& cell : analysis->cells) {
      writer.writeObject(record, &cell, stopReason(cell.stop), nullptr, nullptr, out);
    }
    return;
  }
  if (analysis == nullptr) {
    // The stated group can be resolved from the record alone, so an error or skipped record still
    // reports it. The optional stays empty when no group is stated, which writes null.
    std::optional<screening::ReportedGroup> reported;
    if (record.reported)
      reported = screening::resolveReportedGroup(statedGroupOf(*record.reported));
    return writer.writeObject(record, nullptr, error, nullptr, &reported, out);
  }
  // Declared outside the condition because screened may point into it until the loop has ended.
  std::optional<screening::RecordScreening> screenedHere;
  if (screened == nullptr)
    screened = &screenedHere.emplace(screenedRecord(record, *analysis, settings));
  for (size_t k = 0; k < analysis->cells.size(); ++k) {
    // Cell k of the screening belongs to cell k of the analysis, so a screening handed in must
    // have been made from this same analysis.
    const CellAnalysis& cell = analysis->cells[k];
    writer.writeObject(record, &cell, stopReason(cell.stop), &screened->cells[k],
                       &screened->reported, out);
  }
}

screening::StatedGroup statedGroupOf(const ReportedSymmetry& reported) {
  screening::StatedGroup stated;
  stated.symbol = reported.symbol;
  stated.source = reported.source;
  stated.operators = reported.operators;
  // Only this source sets shelxLatt; for others it keeps its initial value.
  if (reported.source == "LATT/SYMM") {
    // The SHELX LATT value: the centring code, negative without the inversion.
    int latt = 0;
    const char* end = reported.symbol.data() + reported.symbol.size();
    const auto [ptr, failure] = std::from_chars(reported.symbol.data(), end, latt);
    // The whole text must be one non-zero integer: "-1" gives -1, while "0", "2x" and an empty
    // text give 99. The test of ptr is what rejects "2x", of which from_chars reads just the 2.
    stated.shelxLatt = failure == std::errc() && ptr == end && latt != 0 ? latt : 99;
  }
  return stated;
}

screening::RecordScreening screenedRecord(const CellRecord& record, const Analysis& analysis,
                                          const RecordSettings& settings) {
  // The screening gets the cell both in its own form and as the record's input. The stated group
  // must be added before the call, since the comparison depends on it.
  screening::ScreeningInput input = screening::screeningInputOf(record.input, record.su);
  if (record.reported) input.stated = statedGroupOf(*record.reported);
  return screening::screenRecord(input, record.input, analysis, settings.analysis,
                                 settings.screening);
}

bool shownByFlag(const screening::RecordScreening& screened, const RecordSettings& settings) {
  // Without a first cell there is no flag to compare, and front() must not be called on an empty
  // list.
  if (screened.cells.empty()) return false;
  const screening::Flag flag = screened.cells.front().comparison.flag;
  // An empty onlyFlags matches nothing here, although it means no filter; appendWholeRecord tests
  // for that before asking.
  return std::find(settings.onlyFlags.begin(), settings.onlyFlags.end(), flag) !=
         settings.onlyFlags.end();
}

std::string jsonRecord(const CellRecord& record, const Analysis* analysis,
                       const RecordSettings& settings) {
  TextBuffer out;
  // appendJsonRecord is passed as the writer, so a number that is not finite ends in an error
  // record rather than an exception from the analysis's numbers. The text may hold several lines
  // in a cell loop, or be empty when the flags asked for exclude the record.
  appendWholeRecord(out, record, analysis, settings, appendJsonRecord);
  return out.str();
}

}  // namespace durnix::formats
