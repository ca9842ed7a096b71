// The 80 x 25 text screen as a value: cells of (character, colour), a cursor and a colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace durnix {

// The character a cell shows for one byte: the byte itself when it is a printable ASCII
// character (blank to tilde), else the stand-in '?'. Every terminal shows cells as they are,
// so nothing printed or typed can reach a terminal as a control byte or as a part of a
// multi-byte character.
constexpr char kStandIn = '?';
constexpr char visibleCharacter(char c) { return c >= ' ' && c <= '~' ? c : kStandIn; }
// A text with every byte shown as its visibleCharacter, for messages that quote an outside
// text (a file name, an environment variable).
std::string visibleText(std::string_view text);

struct ScreenCell {
  char character = ' ';
  uint8_t colour = 7;  // 0..15, plus 16 for blinking
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// Rows and columns count from 1. Rows 1 to 24 scroll; row 25 never does.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kScrollRows = 24;

  Screen() { clear(); }

  // Blanks every cell and puts the cursor at row 1, column 1.
  void clear();
  void moveTo(int row, int column);
  void setColour(int colour) { colour_ = static_cast<uint8_t>(colour & 31); }

  // Prints one item (a text or a formatted number), one cell per byte, each shown as its
  // visibleCharacter. An item that would run past column 80 first moves to the next row; an
  // item longer than a row is broken at the right edge.
  void printItem(std::string_view item);
  // Moves to column 1 of the next row; on row 24 or 25 scrolls rows 1 to 24 instead.
  void lineBreak();
  // Blanks the cursor's row from the cursor to column 80 in the current colour; the cursor
  // stays.
  void clearToRowEnd();
  // Writes `text` from a row and column in the current colour, each byte as its
  // visibleCharacter, up to column 80 at most (the rest is left out); the cursor stays, and
  // nothing breaks or scrolls.
  void putText(int row, int column, std::string_view text);
  // Echoes a line that has been read at the cursor, as the line editor left it on its row:
  // the line, or of a longer one its last characters that fill the row up to column 79, so
  // that the cursor stays on the row after them (at a cursor in column 80 the line editor
  // works on the next row, and so does the echo). Nothing breaks or scrolls but for that.
  void echoLine(std::string_view line);
  // The comma between printed items: blanks up to the next print zone (columns 1, 15, 29,
  // 43, 57), a whole zone when already at a zone start, a line break when the next zone
  // would start at column 71 or later.
  void nextZone();

  int row() const { return row_; }
  int column() const { return column_; }
  int colour() const { return colour_; }
  const ScreenCell& cell(int row, int column) const {
    return cells_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
  }
  // The characters of one row, trailing blanks included (80 characters).
  std::string rowText(int row) const;
  // The characters of one row with trailing blanks removed.
  std::string trimmedRow(int row) const;
  // All 25 rows, trailing blanks removed, each followed by a newline.
  std::string text() const;

 private:
  void putCharacter(char c);
  void scroll();

  std::array<std::array<ScreenCell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  uint8_t colour_ = 7;
};

}  // namespace durnix
