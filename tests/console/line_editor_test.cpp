// Line entry: editing keys, lines longer than the row and the window that shows them.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace durnix {
namespace {

const std::string kLeft = extendedKey(KeyCode::left);
const std::string kRight = extendedKey(KeyCode::right);
const std::string kHome = extendedKey(KeyCode::home);
const std::string kEnd = extendedKey(KeyCode::end);
const std::string kDelete = extendedKey(KeyCode::del);
const std::string kBackspace(kBackspaceKey);

// Feeds each character of `typed` as one key.
void type(LineEditor& editor, const std::string& typed) {
  // One call per character is needed, because the editor ignores a key text of several characters:
  // feeding "abc" at once would add nothing.
  for (char c : typed) editor.feed(std::string(1, c));
}

TEST(ExtendedKey, IsNulFollowedByTheScanCode) {
  // The length 2 is given because a string built from the literal alone would end at the leading
  // NUL and be empty.
  EXPECT_EQ(extendedKey(KeyCode::left), std::string("\0K", 2));
  EXPECT_EQ(extendedKey(KeyCode::del), std::string("\0S", 2));
  // This code lies above 127 and must still come through as one byte.
  EXPECT_EQ(extendedKey(KeyCode::f12), std::string("\0\x86", 2));
}

TEST(LineEditor, EditingKeys) {
  struct Case {
    const char* name;
    // The keys are fed in order, starting from an empty line. For "backspace in the middle", a, b,
    // c and Left put the cursor at 2, between b and c; Backspace then removes the b, which leaves
    // "ac" with the cursor at 1.
    std::vector<std::string> keys;
    const char* text;
    // The number of characters before the cursor, from 0 to the length of the text.
    size_t cursor;
  } cases[] = {
      {"typing appends", {"1", "0", ".", "5"}, "10.5", 4},
      {"blank and comma are text", {"1", ",", " ", "2"}, "1, 2", 4},
      {"left then insert", {"a", "c", kLeft, "b"}, "abc", 2},
      {"home then insert", {"b", "c", kHome, "a"}, "abc", 1},
      {"end after home", {"a", "b", kHome, kEnd, "c"}, "abc", 3},
      {"right after left", {"a", "b", kLeft, kLeft, kRight, "x"}, "axb", 2},
      {"left stops at the start", {"a", kLeft, kLeft, kLeft, "x"}, "xa", 1},
      {"right stops at the end", {"a", kRight, kRight, "b"}, "ab", 2},
      {"backspace at the end", {"a", "b", "c", kBackspace}, "ab", 2},
      {"backspace in the middle", {"a", "b", "c", kLeft, kBackspace}, "ac", 1},
      {"backspace at the start does nothing", {"a", "b", kHome, kBackspace}, "ab", 0},
      {"rub-out byte is backspace", {"a", "b", std::string(kRubOutKey)}, "a", 1},
      {"delete under the cursor", {"a", "b", "c", kHome, kDelete}, "bc", 0},
      {"delete in the middle", {"a", "b", "c", kLeft, kLeft, kDelete}, "ac", 1},
      {"delete at the end does nothing", {"a", "b", kDelete}, "ab", 2},
      {"backspace on an empty line", {kBackspace, kDelete, kLeft}, "", 0},
      {"control characters are ignored", {"a", "\t", "\x01", std::string(kEscapeKey)}, "a", 1},
      {"non-ASCII bytes are ignored", {"a", "\xc3", "\xa9"}, "a", 1},
      {"other function keys are ignored",
       {"a", extendedKey(KeyCode::up), extendedKey(KeyCode::down), extendedKey(KeyCode::f1),
        extendedKey(KeyCode::insert)},
       "a",
       1},
      {"several characters in one key are not a key", {"a", "bc"}, "a", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEditor editor(1, 1);
    // The result of feed tells whether the line has ended, so it must be false for editing keys
    // and ignored keys alike.
    for (const std::string& key : c.keys) EXPECT_FALSE(editor.feed(key));
    EXPECT_EQ(editor.text(), c.text);
    EXPECT_EQ(editor.cursor(), c.cursor);
    EXPECT_FALSE(editor.done());
  }
}

TEST(LineEditor, EnterEndsTheLineWithTheCursorAfterTheText) {
  LineEditor editor(1, 1);
  type(editor, "abc");
  // Home takes the cursor to 0 first, so the 3 found below can only come from ENTER.
  editor.feed(kHome);
  EXPECT_TRUE(editor.feed(std::string(kEnterKey)));
  EXPECT_TRUE(editor.done());
  EXPECT_EQ(editor.cursor(), 3u);
  // Keys after the end change nothing.
  EXPECT_TRUE(editor.feed("x"));
  EXPECT_TRUE(editor.feed(kBackspace));
  EXPECT_EQ(editor.text(), "abc");
}

// However little of the row is left, the line is taken whole: the same keys read the same
// line here and in the scripted terminal.
TEST(LineEditor, ALineLongerThanTheRestOfTheRowIsKeptWhole) {
  // Columns count from 1 and the window includes column 80, so its width is 80 - column + 1: a
  // start at column 33 leaves 48 cells.
  struct Case {
    int column;
    size_t width;
  } cases[] = {{1, 80}, {33, 48}, {70, 11}, {75, 6}, {79, 2}, {80, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    LineEditor editor(24, c.column);
    EXPECT_EQ(editor.width(), c.width);
    // A hundred characters exceed even the full row of 80, so the text overflows the window in
    // each case.
    type(editor, std::string(100, '7'));
    EXPECT_EQ(editor.text(), std::string(100, '7'));
    EXPECT_EQ(editor.cursor(), 100u);
  }
}

TEST(LineEditor, InsertsInTheMiddleOfALineLongerThanTheRow) {
  // Columns 76 to 80 give five cells for eight letters. The edits must act on the whole text and
  // not on the part that fits.
  LineEditor editor(1, 76);
  type(editor, "abcdefgh");
  editor.feed(kHome);
  editor.feed("x");
  EXPECT_EQ(editor.text(), "xabcdefgh");
  EXPECT_EQ(editor.cursor(), 1u);
  editor.feed(kEnd);
  editor.feed(kBackspace);
  editor.feed("y");
  EXPECT_EQ(editor.text(), "xabcdefgy");
}

// A prompt printed on row 3, as line entry finds the screen.
class LineEditorScreen : public ::testing::Test {
 protected:
  LineEditorScreen() {
    // The seven characters of the prompt fill columns 1 to 7, so the entry starts at row 3, column
    // 8, the position other tests here pass as numbers.
    screen.moveTo(3, 1);
    screen.printItem("Value? ");
  }
  Screen screen;
};

TEST_F(LineEditorScreen, EchoesAtTheStartAndPutsTheCursorAtTheEditingPosition) {
  LineEditor editor(screen.row(), screen.column());
  type(editor, "12345");
  editor.feed(kLeft);
  editor.feed(kLeft);
  editor.draw(screen);
  EXPECT_EQ(screen.trimmedRow(3), "Value? 12345");
  EXPECT_EQ(screen.row(), 3);
  // Five characters less two steps left put the cursor at 3, and 8 + 3 is 11.
  EXPECT_EQ(screen.column(), 11);
}

TEST_F(LineEditorScreen, ShorterTextBlanksWhatTheLongerOneLeft) {
  // This text stands inside the editor's window, which runs to column 80. It survives only if draw
  // blanks no more than its own earlier echo: "12345" filled columns 8 to 12, and "23" leaves 10
  // to 12 to be blanked.
  screen.moveTo(3, 30);
  screen.printItem("kept");
  LineEditor editor(3, 8);
  type(editor, "12345");
  editor.draw(screen);
  editor.feed(kBackspace);
  editor.feed(kBackspace);
  editor.feed(kHome);
  editor.feed(kDelete);
  editor.draw(screen);
  EXPECT_EQ(screen.rowText(3).substr(0, 33), "Value? 23                    kept");
  EXPECT_EQ(screen.column(), 8);
  // A longer text again covers the blanks.
  type(editor, "9");
  editor.draw(screen);
  // After Home and Delete the cursor is still at 0, so the 9 goes in front of "23".
  EXPECT_EQ(screen.rowText(3).substr(0, 33), "Value? 923                   kept");
}

TEST_F(LineEditorScreen, EchoTakesTheCurrentColour) {
  screen.setColour(4);
  LineEditor editor(3, 8);
  type(editor, "ab");
  editor.draw(screen);
  EXPECT_EQ(screen.cell(3, 8), (ScreenCell{'a', 4}));
  EXPECT_EQ(screen.cell(3, 9), (ScreenCell{'b', 4}));
  // The cell after the text, where the cursor stands, keeps colour 7: the echo's colour ends with
  // its last character.
  EXPECT_EQ(screen.cell(3, 10), (ScreenCell{' ', 7}));
  EXPECT_EQ(screen.colour(), 4);
}

// While the text and the cell after it fit the row, the window shows the text as printing
// it from the start would, the cursor right after it.
TEST(LineEditorScreenWindow, AFittingLineShowsAsPrinted) {
  struct Case {
    const char* name;
    int row;
    int column;
    std::vector<std::string> keys;
  } cases[] = {
      {"edited in the middle", 3, 8, {"1", "3", kLeft, "2", kEnd, ",", "4", kHome, kDelete, kEnd}},
      {"empty line", 10, 40, {"x", kBackspace}},
      {"bottom row up to the last free column",
       25,
       70,
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"row 24 near the edge", 24, 78, {"1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen before;
    before.moveTo(c.row - 1, 1);
    before.printItem("row above");
    before.moveTo(c.row, c.column);
    // Both screens start as copies of the same one, so any difference found at the end comes from
    // the editing.
    Screen edited = before;
    LineEditor editor(c.row, c.column);
    for (const std::string& key : c.keys) {
      editor.feed(key);
      // Drawing after each key puts the intermediate texts on the screen too, so anything they
      // leave behind shows up against the screen printed once.
      editor.draw(edited);
    }
    Screen printed = before;
    printed.printItem(editor.text());
    EXPECT_EQ(edited.text(), printed.text());
    EXPECT_EQ(edited.row(), printed.row());
    EXPECT_EQ(edited.column(), printed.column());
    EXPECT_EQ(edited.row(), c.row);
    // The longest rows end exactly at the limit: ten characters from column 70, or two from column
    // 78, put the cursor on column 80. One more character would make the window scroll.
    EXPECT_EQ(edited.column(), c.column + static_cast<int>(editor.text().size()));
  }
}

// A longer line scrolls within the window from the start column to column 80: the editing
// position stays in view, and the window stays as full as the text allows.
TEST(LineEditorScreenWindow, ALongerLineScrollsWithinTheRow) {
  // At the end of the text the cursor needs a cell of its own. From column 70 there are 11 cells,
  // so "0.5,0.5,0.5" with its 11 characters needs 12 and loses its first one from view; after Home
  // the cursor stands on a character and all 11 fit.
  struct Case {
    const char* name;
    int column;
    std::string typed;
    // For "left past the window's start", six cells first show "fghij" and the cursor's cell, from
    // position 5. Eight steps left take the cursor from 10 to 2, and the window follows only once
    // the cursor would leave it, so it ends up starting at 2 with "cdefgh".
    std::vector<std::string> keys;  // after the typed text
    const char* window;             // columns `column` to 80, trailing blanks removed
    int cursorColumn;
  } cases[] = {
      {"one character too many", 70, "0.5,0.5,0.5", {}, ".5,0.5,0.5", 80},
      {"the tail of a long line", 70, "-0.333333,-0.666667,0.333333", {}, "7,0.333333", 80},
      {"home shows the start", 70, "0.5,0.5,0.5", {kHome}, "0.5,0.5,0.5", 70},
      {"end after home shows the tail again", 70, "0.5,0.5,0.5", {kHome, kEnd}, ".5,0.5,0.5", 80},
      {"left within the window does not scroll",
       70,
       "0.5,0.5,0.5",
       {kLeft, kLeft},
       ".5,0.5,0.5",
       78},
      {"left past the window's start scrolls by one",
       75,
       "abcdefghij",
       {kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft},
       "cdefgh",
       75},
      {"right past the window's end scrolls by one",
       75,
       "abcdefghij",
       {kHome, kRight, kRight, kRight, kRight, kRight, kRight},
       "bcdefg",
       80},
      {"backspace at the end keeps the window full",
       75,
       "abcdefghij",
       {kBackspace, kBackspace, kBackspace},
       "cdefg",
       80},
      {"insertion at the start of a scrolled window", 75, "abcdefghij", {kHome, "x"}, "xabcde", 76},
      {"column 80: one cell", 80, "abc", {}, "", 80},
      {"column 80 at home", 80, "abc", {kHome}, "a", 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.moveTo(11, 1);
    screen.printItem("row above");
    screen.moveTo(13, 1);
    screen.printItem("row below");
    LineEditor editor(12, c.column);
    for (char typed : c.typed) {
      editor.feed(std::string(1, typed));
      editor.draw(screen);
    }
    for (const std::string& key : c.keys) {
      editor.feed(key);
      editor.draw(screen);
    }
    // The string counts from 0 and the columns from 1.
    std::string window = screen.rowText(12).substr(static_cast<size_t>(c.column - 1));
    // With nothing but blanks, find_last_not_of returns npos, and adding 1 wraps it to 0, so the
    // whole string is erased. The row with column 80 and an empty window depends on this.
    window.erase(window.find_last_not_of(' ') + 1);
    EXPECT_EQ(window, c.window);
    EXPECT_EQ(screen.row(), 12);
    EXPECT_EQ(screen.column(), c.cursorColumn);
    // Ties the drawn cursor to the editor's own numbers: after two steps left in "0.5,0.5,0.5" the
    // cursor is 9 and the first character shown is 1, which gives 8 cells, from column 70 to 78.
    EXPECT_EQ(screen.column() - c.column, static_cast<int>(editor.cursor() - editor.firstShown()));
    EXPECT_EQ(screen.trimmedRow(11), "row above") << "nothing scrolls";
    EXPECT_EQ(screen.trimmedRow(13), "row below");
  }
}

// Drawn on the bottom rows up to column 80, the window neither breaks its row nor scrolls.
TEST(LineEditorScreenWindow, TheLastColumnOfTheBottomRowsNeverScrolls) {
  for (int row : {24, 25}) {
    SCOPED_TRACE(row);
    Screen screen;
    screen.moveTo(23, 1);
    screen.printItem("row 23");
    LineEditor editor(row, 71);
    // Thirteen characters for the ten cells from column 71. After Home the first ten fill the
    // window, so the last cell of the row is written as well.
    type(editor, "0123456789abc");
    editor.feed(kHome);
    editor.draw(screen);
    EXPECT_EQ(screen.rowText(row).substr(70), "0123456789");
    // Had writing column 80 scrolled the screen, this text would have left row 23.
    EXPECT_EQ(screen.trimmedRow(23), "row 23");
    EXPECT_EQ(screen.row(), row);
    EXPECT_EQ(screen.column(), 71);
  }
}

}  // namespace
}  // namespace durnix
