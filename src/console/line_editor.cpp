// Line entry with the usual editing keys: keys in, the edited text and its cursor out.
#include "console/line_editor.h"

#include <algorithm>

namespace durnix {

// Turns key texts into edits of one line and keeps a window onto it. Each feed() before the end
// changes the text or cursor_ and then has scrollToCursor() adjust first_, so draw() can use
// cursor_ - first_ as a column offset. Once ENTER has set done_, feed() changes nothing more.
std::string extendedKey(KeyCode code) { return std::string{'\0', static_cast<char>(code)}; }

LineEditor::LineEditor(int row, int column)
    : row_(row),
      column_(column),
      width_(static_cast<size_t>(std::max(Screen::kColumns + 1 - column, 1))) {}

bool LineEditor::feed(std::string_view key) {
  if (done_) return true;
  if (key == kEnterKey) {
    cursor_ = text_.size();
    done_ = true;
  } else if (key == kBackspaceKey || key == kRubOutKey) {
    if (cursor_ > 0) text_.erase(--cursor_, 1);
  } else if (key.size() == 2 && key[0] == '\0') {
    editExtended(static_cast<KeyCode>(key[1]));
  } else if (key.size() == 1 && key[0] >= ' ' && key[0] <= '~') {
    insert(key[0]);
  }
  scrollToCursor();
  return done_;
}

void LineEditor::insert(char c) { text_.insert(cursor_++, 1, c); }

void LineEditor::scrollToCursor() {
  // The last window position that still shows the end of the text and the cell after it.
  const size_t lastFirst = text_.size() + 1 > width_ ? text_.size() + 1 - width_ : 0;
  // Pulls the window back after a deletion, so that no cells stay empty on the right while text is
  // hidden on the left.
  first_ = std::min(first_, lastFirst);
  if (cursor_ < first_) first_ = cursor_;
  // With width_ 5 and the cursor after 5 characters, first_ becomes 1: four characters and the
  // free cell after them are shown.
  if (cursor_ >= first_ + width_) first_ = cursor_ + 1 - width_;
}

void LineEditor::editExtended(KeyCode code) {
  switch (code) {
    case KeyCode::left:
      if (cursor_ > 0) --cursor_;
      break;
    case KeyCode::right:
      if (cursor_ < text_.size()) ++cursor_;
      break;
    case KeyCode::home:
      cursor_ = 0;
      break;
    case KeyCode::end:
      cursor_ = text_.size();
      break;
    case KeyCode::del:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
    default:
      break;
  }
}

void LineEditor::draw(Screen& screen) {
  std::string shown = text_.substr(first_, width_);
  const size_t length = shown.size();
  if (drawnLength_ > length) shown.append(drawnLength_ - length, ' ');
  // Keeps the length without the padding, so the next draw blanks only cells that held text.
  drawnLength_ = length;
  screen.putText(row_, column_, shown);
  screen.moveTo(row_, column_ + static_cast<int>(cursor_ - first_));
}

}  // namespace durnix
