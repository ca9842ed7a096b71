// The rows of a result as the console's result screen shows them and the batch program's text
// output writes them: the cells, the stored matrix of a cell loop, the transformation block,
// the rows of the axes table. Each row is made once, here, from the values of the analysis;
// the console shows its pieces in their colours, the batch program writes their characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/analysis.h"
#include "state/types.h"

namespace durnix {

// One row as printed items, each in a text colour of the console (0..15, 16..31 blinking).
// The characters are held in one text; a piece is where it ends and its colour.
class ResultRow {
 public:
  struct Piece {
    uint16_t end;  // one past the piece's last character in text()
    uint8_t colour;
  };
  static constexpr size_t kMostPieces = 32;

  ResultRow() { text_.reserve(96); }

  ResultRow& text(int colour, std::string_view item);
  // A number through a picture; throws PictureOverflow for a value that is not finite.
  ResultRow& number(int colour, std::string_view picture, double value);
  // A number in the plain form.
  ResultRow& plain(int colour, double value);

  // Every character of the row.
  const std::string& text() const { return text_; }
  size_t pieceCount() const { return count_; }
  const Piece& piece(size_t k) const { return pieces_[k]; }
  // The characters of piece k.
  std::string_view pieceText(size_t k) const;

 private:
  void endPiece(int colour);

  std::string text_;
  std::array<Piece, kMostPieces> pieces_;  // the first count_ are set
  size_t count_ = 0;
};

// "             Latt   a       b       c     Alpha   Beta  Gamma    Volume".
ResultRow cellHeadingRow();
// A cell line: the label, the lattice letters, a, b, c with " ###.###", the angles with
// " ###.##", the volume with " #######.#".
ResultRow cellRow(std::string_view label, std::string_view letters, const CellParameters& cell,
                  double volume);
// The conventional cell of a result ("Convent Cell  cP  10.000 ..."): its system letter and
// centring as the lattice letters.
ResultRow conventionalCellRow(std::string_view label, const ClassificationResult& result);
// "SUPER TRANSF: 1 (  1.0  0.0 ...)   DET = 1": the stored matrix of a cell loop by rows, its
// position in the loop (1..56) and its determinant (super) or 1/determinant (sub).
ResultRow storedMatrixRow(CellLoop loop, int position, int storedMatrixNumber,
                          int determinantClass);
// How the user matrix line starts: on the screen and in the batch text, or in the listing.
enum class UserMatrixLabel { screen, listing };
// "SPECIAL     X = (  1.00  0.00 ... )" (or " X = (...)" in the listing): the user matrix by
// rows, separated by " / ".
ResultRow userMatrixRow(const TransformMatrix& userMatrix, UserMatrixLabel label);
// " === Transformation matrix: input (a,b,c) to conventional cell (a',b',c') ===".
ResultRow transformationHeadingRow();
// Row r (1..3) of the transformation block: the transformation by rows (the new axes in terms
// of the input axes), its inverse by columns (the coordinate transformation, the transpose of
// the inverse), and at the end the verdict, the system's name or the figure of merit.
ResultRow transformationRow(const ClassificationResult& result, int r);
// Row i (1..) of the axes table: number, length, partner count, direct and reciprocal rows,
// index product, deviation, and the angles to the `axisCount` axes in use.
ResultRow axisRow(int i, const TwoFoldAxis& axis, int axisCount);
// The line shown for a result without axes in use.
ResultRow noAxesRow();

}  // namespace durnix
