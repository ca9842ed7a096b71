// The JSON Lines object of a record: the project's data model.
#include "formats/json_record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace durnix::formats {
namespace {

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
      appendRecordNumber(out,
                         elements == Elements::fractions ? recordMatrixElement(m(i, j)) : m(i, j));
    }
    out += ']';
  }
  out += ']';
}

void appendFields(TextBuffer& out, const std::array<float, 3>& fields) {
  out += '[';
  for (size_t n = 0; n < 3; ++n) {
    if (n > 0) out += ',';
    appendRecordNumber(out, fields[n]);
  }
  out += ']';
}

void appendTextOrNull(TextBuffer& out, std::string_view text) {
  if (text.empty()) {
    out.append("null");
  } else {
    appendJsonString(out, text);
  }
}

// Writes the objects of one record with the settings in force.
class JsonRecord {
 public:
  explicit JsonRecord(const RecordSettings& settings) : settings_(settings) {}

  void writeObject(const CellRecord& record, const CellAnalysis* cell, std::string_view error,
                   TextBuffer& out) const {
    out.append("{\"schema\":1,\"id\":");
    appendJsonString(out, record.name());
    out.append(",\"place\":");
    appendJsonString(out, record.place);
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
    out.append(",\"reduced\":");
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
    if (cell != nullptr) appendAxes(out, *cell);
    out.append("],\"results\":[");
    if (cell != nullptr) appendResults(out, *cell);
    out.append("],\"error\":");
    appendTextOrNull(out, error);
    out.append(",\"skipped\":");
    appendTextOrNull(out, record.kind == RecordKind::skipped ? record.message : std::string());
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
    if (record.input.centring == Centring::X) {
      out.append(",\"user_matrix\":");
      appendMatrix(out, record.input.userMatrix, Elements::asGiven);
    }
    out += '}';
  }

  static void appendAxes(TextBuffer& out, const CellAnalysis& cell) {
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
      out += '}';
    }
  }

  void appendResults(TextBuffer& out, const CellAnalysis& cell) const {
    const size_t shown = shownResults(cell);
    for (size_t n = 0; n < shown; ++n) {
      const ClassificationResult& result = cell.results[n];
      out.append(n > 0 ? ",{\"system\":" : "{\"system\":");
      appendJsonString(out, systemName(result.system));
      out.append(",\"code\":");
      appendJsonString(out, systemLetter(result.system));
      out.append(",\"centring\":");
      appendJsonString(out, centringLetter(result.centring));
      out.append(",\"bravais\":");
      std::string bravais(systemLetter(result.system));
      bravais.append(centringLetter(result.centring));
      appendJsonString(out, bravais);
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
      out += '}';
    }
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
  appendShortest(out, value == 0 ? 0.0f : value);
}

float recordMatrixElement(float value) {
  const double x = static_cast<double>(value) * 12.0;  // exact: 12 has two significant bits
  if (!(std::fabs(x) < 1e9)) return value;  // far beyond any matrix of the analysis (or NaN)
  const double twelfths = static_cast<double>(static_cast<int64_t>(x + (x < 0 ? -0.5 : 0.5)));
  if (x == twelfths) return value;  // a whole number of twelfths already (0, 1, -0.5, ...)
  if (!(std::fabs(static_cast<double>(value) - twelfths / 12.0) <= 1e-5)) return value;
  // The nearest float to twelfths / 12: of the float nearest in double and its neighbours,
  // the one whose twelvefold is closest to the whole number (12 g is exact in double).
  const float guess = static_cast<float>(twelfths / 12.0);
  if (12.0 * static_cast<double>(guess) == twelfths) return guess;
  float best = guess;
  for (float g : {std::nextafter(guess, -INFINITY), std::nextafter(guess, INFINITY)}) {
    if (std::fabs(12.0 * g - twelfths) < std::fabs(12.0 * best - twelfths)) best = g;
  }
  return best;
}

size_t shownResults(const CellAnalysis& cell, Levels levels) {
  switch (levels) {
    case Levels::first:
      return std::min<size_t>(cell.results.size(), 1);
    case Levels::metric:
      for (size_t n = 0; n < cell.results.size(); ++n) {
        if (cell.results[n].verdict == Verdict::metric) return n + 1;
      }
      break;
    case Levels::all:
      break;
  }
  return cell.results.size();
}

int loopPosition(const CellAnalysis& cell, const RecordSettings& settings) {
  return cell.storedMatrix - storedMatrixRange(settings.loop, settings.determinantLimit).first + 1;
}

void appendJsonRecord(TextBuffer& out, const CellRecord& record, const Analysis* analysis,
                      std::string_view error, const RecordSettings& settings) {
  const JsonRecord writer(settings);
  if (analysis == nullptr) return writer.writeObject(record, nullptr, error, out);
  for (const CellAnalysis& cell : analysis->cells) {
    writer.writeObject(record, &cell, stopReason(cell.stop), out);
  }
}

std::string jsonRecord(const CellRecord& record, const Analysis* analysis,
                       const RecordSettings& settings) {
  TextBuffer out;
  appendWholeRecord(out, record, analysis, settings, appendJsonRecord);
  return out.str();
}

}  // namespace durnix::formats
