// Line entry with the usual editing keys: keys in, the edited text and its cursor out.
#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"

namespace durnix {

// Codes of the two-character key texts (a NUL followed by the code) of function and cursor
// keys: the classic PC keyboard scan codes.
enum class KeyCode : unsigned char {
  ctrlAt = 3,
  shiftTab = 15,
  f1 = 59,
  f2 = 60,
  f3 = 61,
  f4 = 62,
  f5 = 63,
  f6 = 64,
  f7 = 65,
  f8 = 66,
  f9 = 67,
  f10 = 68,
  home = 71,
  up = 72,
  pageUp = 73,
  left = 75,
  centre = 76,
  right = 77,
  end = 79,
  down = 80,
  pageDown = 81,
  insert = 82,
  del = 83,
  f11 = 133,
  f12 = 134,
  // Any other function, cursor or modified key: still a key, matching no option.
  otherSpecial = 255,
};

// The key text of a function or cursor key: a NUL and the key's code.
std::string extendedKey(KeyCode code);

// Key texts of the ordinary keys that have a meaning of their own.
inline constexpr std::string_view kEnterKey = "\r";
inline constexpr std::string_view kEscapeKey = "\x1b";
inline constexpr std::string_view kBackspaceKey = "\b";
// The byte that many terminals send for the Backspace key; edits as Backspace.
inline constexpr std::string_view kRubOutKey = "\x7f";

// Edits one line that starts at a given row and column of the screen. The line may be of any
// length, and is read whole; it is shown on its row alone, in the window from its start
// column to column 80, which scrolls along the line so that the editing position stays in
// view (at most in column 80). Printable characters are inserted at the editing position;
// Backspace, Delete, Left, Right, Home and End edit as usual; ENTER ends the line and moves
// the editing position after the text. Every other key is ignored.
class LineEditor {
 public:
  LineEditor(int row, int column);

  // Applies one key; true once the line has been ended by ENTER (later keys are ignored).
  bool feed(std::string_view key);

  const std::string& text() const { return text_; }
  // The editing position: the number of characters before it, 0 to text().size().
  size_t cursor() const { return cursor_; }
  bool done() const { return done_; }
  // The number of cells of the window, from the start column to column 80.
  size_t width() const { return width_; }
  // The position in the text of the first character shown in the window.
  size_t firstShown() const { return first_; }

  // Writes the window onto the screen in the screen's current colour (the text from
  // firstShown(), blanks where a longer text drawn before left characters) and puts the
  // screen cursor at the editing position. Nothing outside the window changes: the row never
  // breaks and the screen never scrolls.
  void draw(Screen& screen);

 private:
  void insert(char c);
  void editExtended(KeyCode code);
  // Moves the window so that it shows the editing position and is as full as the text allows.
  void scrollToCursor();

  int row_;
  int column_;
  size_t width_;
  std::string text_;
  size_t cursor_ = 0;
  size_t first_ = 0;
  size_t drawnLength_ = 0;
  bool done_ = false;
};

}  // namespace durnix
