// The rows of a result as the console's result screen shows them and the batch program's text
// output writes them.
#include "formats/result_rows.h"

#include <cassert>

#include "pictures/number_format.h"

namespace durnix {
namespace {

// The system's name as the transformation block shows it, padded ("cubic        ").
std::string_view paddedSystemName(CrystalSystem system) {
  switch (system) {
    case CrystalSystem::cubic:
      return "cubic        ";
    case CrystalSystem::hexagonal:
      return "hexagonal    ";
    case CrystalSystem::tetragonal:
      return "tetragonal  ";
    case CrystalSystem::orthorhombic:
      return "orthorhombic";
    case CrystalSystem::trigonal:
      return "trigonal    ";
    case CrystalSystem::monoclinic:
      return "monoclinic  ";
    // Triclinic shares the return after the switch, so the function still gives a text for a value
    // outside the named systems.
    case CrystalSystem::triclinic:
      break;
  }
  return "triclinic   ";
}

}  // namespace

// Closes the piece whose characters were just appended: its end is the present length of the text,
// so the append must come first. A row must not grow past kMostPieces pieces; storedMatrixRow, for
// one, makes 18. The end is held in 16 bits, which bounds the length of a row.
void ResultRow::endPiece(int colour) {
  assert(count_ < kMostPieces);
  pieces_[count_++] = Piece{static_cast<uint16_t>(text_.size()), static_cast<uint8_t>(colour)};
}

// An empty item still counts as a piece, one that ends where the piece before it ended.
ResultRow& ResultRow::text(int colour, std::string_view item) {
  text_.append(item);
  endPiece(colour);
  return *this;
}

// The piece is closed only after the number is written, so a picture that throws leaves the piece
// count as it was.
ResultRow& ResultRow::number(int colour, std::string_view picture, double value) {
  appendPicture(text_, picture, value);
  endPiece(colour);
  return *this;
}

ResultRow& ResultRow::plain(int colour, double value) {
  appendPlainForm(text_, value);
  endPiece(colour);
  return *this;
}

// A piece begins where the one before it ends. In "SUPER TRANSF:" the ends are 5 and 13, so piece
// 1 is the 8 characters from offset 5. k must be below pieceCount(), as later entries are not set.
// The view points into the row's own text and must not outlive or span a change of the row.
std::string_view ResultRow::pieceText(size_t k) const {
  const size_t begin = k == 0 ? 0 : pieces_[k - 1].end;
  return std::string_view(text_).substr(begin, pieces_[k].end - begin);
}

ResultRow cellHeadingRow() {
  return ResultRow().text(
      9, "             Latt   a       b       c     Alpha   Beta  Gamma    Volume");
}

// The label is written as given, without padding, so its length decides whether the numbers stand
// under those of other rows.
ResultRow cellRow(std::string_view label, std::string_view letters, const CellParameters& cell,
                  double volume) {
  ResultRow row;
  row.text(9, label).text(14, letters);
  for (float edge : {cell.a, cell.b, cell.c}) row.number(14, " ###.###", edge);
  for (float angle : {cell.alpha, cell.beta, cell.gamma}) row.number(14, " ###.##", angle);
  row.number(14, " #######.#", volume);
  return row;
}

ResultRow conventionalCellRow(std::string_view label, const ClassificationResult& result) {
  // Two characters without a terminating zero, hence the explicit length in the view below.
  char letters[2] = {systemLetter(result.system)[0], centringLetter(result.centring)[0]};
  return cellRow(label, std::string_view(letters, 2), result.cell, result.volume);
}

ResultRow storedMatrixRow(CellLoop loop, int position, int storedMatrixNumber,
                          int determinantClass) {
  const bool super = loop == CellLoop::super;
  const TransformMatrix& m = storedMatrix(storedMatrixNumber);
  ResultRow row;
  // Both labels have five characters, and both determinant texts below have nine, so super and sub
  // rows line up.
  row.text(9, super ? "SUPER" : "SUB  ").text(9, " TRANSF:");
  row.number(10, "## ", position);
  row.text(7, "(");
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) row.text(7, "/");
    for (int j = 1; j <= 3; ++j) row.number(10, "###.#", m(i, j));
  }
  row.text(7, ")");
  row.text(9, super ? "   DET = " : " 1/DET = ");
  row.number(10, "#", determinantClass);
  return row;
}

ResultRow userMatrixRow(const TransformMatrix& userMatrix, UserMatrixLabel label) {
  const bool screen = label == UserMatrixLabel::screen;
  // The listing form keeps one colour, 7, throughout; on the screen the numbers stand out in 14.
  const int numberColour = screen ? 14 : 7;
  ResultRow row;
  if (screen) {
    row.text(14, "SPECIAL     X").text(7, " = (");
  } else {
    row.text(7, " X = (");
  }
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) row.text(7, " / ");
    for (int j = 1; j <= 3; ++j) row.number(numberColour, "###.##", userMatrix(i, j));
  }
  return row.text(7, " )");
}

ResultRow transformationHeadingRow() {
  return ResultRow()
      .text(15, " === Transformation matrix: input (a,b,c)")
      .text(15, " to conventional cell (a',b',c') ===");
}

ResultRow transformationRow(const ClassificationResult& result, int r) {
  static constexpr std::string_view kLeft[] = {"(a')   (", "(b') = (", "(c')   ("};
  static constexpr std::string_view kMiddle[] = {") (a)    (x')   (", ") (b)    (y') = (",
                                                 ") (c)    (z')   ("};
  static constexpr std::string_view kRight[] = {")  (x)    ", ")  (y)    ", ")  (z)    "};
  // r must be 1 to 3: it picks the texts here without a check.
  const size_t k = static_cast<size_t>(r - 1);
  ResultRow row;
  row.text(7, kLeft[k]);
  for (int j = 1; j <= 3; ++j) row.number(14, "##.##", result.transform(r, j));
  row.text(7, kMiddle[k]);
  // The indices are swapped against the loop above: row 2 shows inverse(1,2), inverse(2,2),
  // inverse(3,2), which is column 2 of the inverse.
  for (int i = 1; i <= 3; ++i) row.number(14, "##.##", result.inverse(i, r));
  row.text(7, kRight[k]);
  // Read downwards, the ends of the three rows give the verdict, the system and the figure of
  // merit. Any verdict other than pseudo prints as "metrically".
  if (r == 1) {
    row.text(10, result.verdict == Verdict::pseudo ? "pseudo    " : "metrically");
  } else if (r == 2) {
    row.text(10, paddedSystemName(result.system));
  } else {
    row.text(10, "FOM:").number(10, " #.##", result.figureOfMerit).text(10, " Deg.");
  }
  return row;
}

ResultRow axisRow(int i, const TwoFoldAxis& axis, int axisCount) {
  ResultRow row;
  row.number(9, "#", i);
  row.number(14, " ###.###", axis.length);
  row.number(14, "###", axis.partners);
  for (float index : axis.direct) row.number(14, "###", index);
  row.text(14, "  ");
  for (float index : axis.reciprocal) row.number(14, "###", index);
  row.text(14, "  ");
  row.number(14, " #", axis.indexProduct);
  row.number(14, " #.##", axis.deviation);
  row.text(14, "  ");
  // The record holds the angles to nine axes, the most the classification uses.
  for (int j = 1; j <= axisCount && j <= 9; ++j) {
    // Angles are stored from index 0, so axis 1 reads angles[0]. With an axisCount of 12 the row
    // ends after nine angles; with 0 it has none.
    row.number(14, "####", axis.angles[static_cast<size_t>(j - 1)]);
  }
  return row;
}

ResultRow noAxesRow() { return ResultRow().text(15, "       No 2-Fold Axes in Reduced Cell "); }

}  // namespace durnix
