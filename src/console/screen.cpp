// The 80 x 25 text screen as a value: cells of (character, colour), a cursor and a colour.
#include "console/screen.h"

#include <algorithm>

namespace durnix {

// Edits an in-memory grid of cells; no method here writes to a device. Printed items go through
// printItem to putCharacter, which stores one cell and advances the cursor, wrapping through
// lineBreak and scroll, while putText stores cells at a given place and leaves the cursor alone.
// Text from callers passes through visibleCharacter before it is stored, and text reads the grid
// back through trimmedRow and rowText.
std::string visibleText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) c = visibleCharacter(c);
  return shown;
}

void Screen::clear() {
  for (auto& line : cells_) line.fill(ScreenCell{' ', colour_});
  row_ = 1;
  column_ = 1;
}

// Out-of-range positions are clamped, because the writing methods index cells_ with row_ - 1 and
// column_ - 1 unchecked.
void Screen::moveTo(int row, int column) {
  if (row < 1) row = 1;
  if (row > kRows) row = kRows;
  if (column < 1) column = 1;
  if (column > kColumns) column = kColumns;
  row_ = row;
  column_ = column;
}

void Screen::scroll() {
  // Copying upwards from the top reads each row before it is overwritten.
  for (int r = 1; r < kScrollRows; ++r)
    cells_[static_cast<size_t>(r - 1)] = cells_[static_cast<size_t>(r)];
  cells_[kScrollRows - 1].fill(ScreenCell{' ', colour_});
}

void Screen::lineBreak() {
  // From row 25 the cursor goes back up to row 24.
  if (row_ >= kScrollRows) {
    scroll();
    row_ = kScrollRows;
  } else {
    ++row_;
  }
  column_ = 1;
}

void Screen::clearToRowEnd() {
  auto& line = cells_[static_cast<size_t>(row_ - 1)];
  std::fill(line.begin() + column_ - 1, line.end(), ScreenCell{' ', colour_});
}

void Screen::putText(int row, int column, std::string_view text) {
  if (row < 1 || row > kRows || column < 1) return;
  auto& line = cells_[static_cast<size_t>(row - 1)];
  for (size_t k = 0; k < text.size() && column + static_cast<int>(k) <= kColumns; ++k) {
    line[static_cast<size_t>(column - 1) + k] = ScreenCell{visibleCharacter(text[k]), colour_};
  }
}

void Screen::echoLine(std::string_view line) {
  if (column_ == kColumns) lineBreak();
  const size_t room = static_cast<size_t>(kColumns - column_);
  // With the cursor at column 75 the room is 5, so a 9-character line loses its first 4 and the
  // cursor ends at column 80.
  if (line.size() > room) line.remove_prefix(line.size() - room);
  putText(row_, column_, line);
  column_ += static_cast<int>(line.size());
}

void Screen::putCharacter(char c) {
  cells_[static_cast<size_t>(row_ - 1)][static_cast<size_t>(column_ - 1)] =
      ScreenCell{visibleCharacter(c), colour_};
  // The wrap comes as soon as column 80 is filled, so on row 24 that character already scrolls the
  // screen.
  if (column_ == kColumns) {
    lineBreak();
  } else {
    ++column_;
  }
}

void Screen::printItem(std::string_view item) {
  if (item.empty()) return;
  if (column_ > 1 && column_ + static_cast<int>(item.size()) - 1 > kColumns) lineBreak();
  for (char c : item) putCharacter(c);
}

void Screen::nextZone() {
  constexpr int kZoneWidth = 14;
  // Column 14 gives 15 and column 15 gives 29; columns 57 to 70 give 71, which breaks the line.
  const int next = ((column_ - 1) / kZoneWidth + 1) * kZoneWidth + 1;
  if (next >= 71) {
    lineBreak();
    return;
  }
  printItem(std::string(static_cast<size_t>(next - column_), ' '));
}

std::string Screen::rowText(int row) const {
  std::string text;
  for (const ScreenCell& c : cells_[static_cast<size_t>(row - 1)]) text.push_back(c.character);
  return text;
}

std::string Screen::trimmedRow(int row) const {
  std::string text = rowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Screen::text() const {
  std::string all;
  for (int r = 1; r <= kRows; ++r) all += trimmedRow(r) + "\n";
  return all;
}

}  // namespace durnix
