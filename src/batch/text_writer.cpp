// Text for people: for each cell the rows of the console's result screen, with its pictures,
// so that every digit equals the console's.
#include <string>

#include "batch/writers.h"
#include "formats/output_text.h"
#include "pictures/number_format.h"

namespace durnix::batch {
namespace {

constexpr const char* kCellHeading =
    "             Latt   a       b       c     Alpha   Beta  Gamma    Volume";
constexpr const char* kTransformationHeading =
    " === Transformation matrix: input (a,b,c) to conventional cell (a',b',c') ===";
constexpr const char* kEdge = " ###.###";
constexpr const char* kAngle = " ###.##";
constexpr const char* kVolume = " #######.#";
constexpr const char* kElement = "##.##";

// A picture of a value that must be finite: the console's pictures show no infinity.
std::string picture(const char* form, float value) {
  return formatPicture(form, checkedFinite(value));
}

// Ends a line: the console's screen rows carry no trailing blanks.
void endLine(TextBuffer& out) {
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += '\n';
}

void appendCellLine(TextBuffer& out, std::string_view label, std::string_view letters,
                    const CellParameters& cell, float volume) {
  out.append(label);
  out.append(letters);
  for (float edge : {cell.a, cell.b, cell.c}) out.append(picture(kEdge, edge));
  for (float angle : {cell.alpha, cell.beta, cell.gamma}) out.append(picture(kAngle, angle));
  out.append(picture(kVolume, volume));
  endLine(out);
}

// The uncertainties under the input cell, blank where a value has none.
void appendUncertaintyLine(TextBuffer& out, const CellRecord& record) {
  out.append("Input   s.u.    ");
  for (size_t k = 0; k < 6; ++k) {
    const char* form = k < 3 ? kEdge : kAngle;
    if (record.su[k] < 0) {
      out.append(std::string_view(form).size(), ' ');
    } else {
      out.append(picture(form, record.su[k]));
    }
  }
  endLine(out);
}

void appendUserMatrixLine(TextBuffer& out, const TransformMatrix& m) {
  out.append("SPECIAL     X = (");
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) out.append(" / ");
    for (int j = 1; j <= 3; ++j) out.append(picture("###.##", m(i, j)));
  }
  out.append(" )");
  endLine(out);
}

// The left matrix by rows (the new axes in terms of the input axes), the right one by
// columns: the coordinate transformation, the transpose of the inverse.
void appendTransformation(TextBuffer& out, const ClassificationResult& result) {
  static constexpr const char* kLeft[] = {"(a')   (", "(b') = (", "(c')   ("};
  static constexpr const char* kMiddle[] = {") (a)    (x')   (", ") (b)    (y') = (",
                                            ") (c)    (z')   ("};
  static constexpr const char* kRight[] = {")  (x)    ", ")  (y)    ", ")  (z)    "};
  out.append(kTransformationHeading);
  endLine(out);
  for (int r = 1; r <= 3; ++r) {
    const size_t k = static_cast<size_t>(r - 1);
    out.append(kLeft[k]);
    for (int j = 1; j <= 3; ++j) out.append(picture(kElement, result.transform(r, j)));
    out.append(kMiddle[k]);
    for (int i = 1; i <= 3; ++i) out.append(picture(kElement, result.inverse(i, r)));
    out.append(kRight[k]);
    if (r == 1) {
      out.append(result.verdict == Verdict::metric ? "metrically" : "pseudo");
    } else if (r == 2) {
      out.append(systemName(result.system));
    } else {
      out.append("FOM:");
      out.append(picture(" #.##", result.figureOfMerit));
      out.append(" Deg.");
    }
    endLine(out);
  }
}

class TextWriter final : public RecordWriter {
 public:
  using RecordWriter::RecordWriter;

 private:
  void writeRecord(const CellRecord& record, const Analysis* analysis, std::string_view error,
                   TextBuffer& out) const override {
    out.append("=== ");
    appendValidUtf8(out, record.name(), Controls::replace);
    if (!record.id.empty()) {
      out.append(" (");
      appendValidUtf8(out, record.place, Controls::replace);
      out += ')';
    }
    endLine(out);
    if (record.kind == RecordKind::skipped) {
      appendNote(out, "skipped: ", record.message);
    } else if (analysis == nullptr) {
      appendNote(out, "error: ", error);
    } else {
      for (const CellAnalysis& cell : analysis->cells) appendStoredMatrix(out, record, cell);
    }
    out += '\n';
  }

  static void appendNote(TextBuffer& out, std::string_view kind, std::string_view message) {
    out.append("    ");
    out.append(kind);
    appendValidUtf8(out, message, Controls::replace);
    endLine(out);
  }

  void appendStoredMatrix(TextBuffer& out, const CellRecord& record,
                          const CellAnalysis& cell) const {
    if (record.input.centring == Centring::X) appendUserMatrixLine(out, record.input.userMatrix);
    out.append(kCellHeading);
    endLine(out);
    appendCellLine(out, "Input   Cell   ", centringLetter(record.input.centring), cell.inputCell,
                   cell.inputVolume);
    if (record.hasSu()) appendUncertaintyLine(out, record);
    if (cell.reduced) {
      appendCellLine(out, "Reduced Cell   ", "P", cell.reducedCell, cell.reducedVolume);
    }
    if (inLoop()) appendStoredMatrixLine(out, cell);
    if (cell.reduced && cell.axes.empty()) {
      out.append("       No 2-Fold Axes in Reduced Cell");
      endLine(out);
    }
    for (size_t n = 0; n < shownResults(cell); ++n) {
      const ClassificationResult& result = cell.results[n];
      std::string letters(systemLetter(result.system));
      letters.append(centringLetter(result.centring));
      appendCellLine(out, "Convent Cell  ", letters, result.cell, result.volume);
      appendTransformation(out, result);
    }
    if (cell.stop != Stop::none) appendNote(out, "error: ", stopReason(cell.stop));
  }

  // "SUPER TRANSF: 1 (  1.0  0.0 ...)   DET = 1": the stored matrix by rows.
  void appendStoredMatrixLine(TextBuffer& out, const CellAnalysis& cell) const {
    const bool super = settings_.loop == CellLoop::super;
    out.append(super ? "SUPER TRANSF:" : "SUB   TRANSF:");
    out.append(formatPicture("## ", loopPosition(cell)));
    out += '(';
    const TransformMatrix& m = storedMatrix(cell.storedMatrix);
    for (int i = 1; i <= 3; ++i) {
      if (i > 1) out += '/';
      for (int j = 1; j <= 3; ++j) out.append(picture("###.#", m(i, j)));
    }
    out += ')';
    out.append(super ? "   DET = " : " 1/DET = ");
    out.append(formatPicture("#", cell.determinantClass));
    endLine(out);
  }
};

}  // namespace

std::unique_ptr<RecordWriter> makeTextWriter(const OutputSettings& settings) {
  return std::make_unique<TextWriter>(settings);
}

}  // namespace durnix::batch
