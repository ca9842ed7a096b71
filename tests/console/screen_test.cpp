// The 80 x 25 screen: the fit rule, wrapping, scrolling, print zones, clearing, colours and
// the stand-in for characters that cannot be shown.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace durnix {
namespace {

// Distinct printable characters, so that a misplaced one shows where it went.
std::string item(int length) {
  std::string text;
  for (int k = 0; k < length; ++k) text.push_back(static_cast<char>('A' + k % 26));
  return text;
}

// A screen whose rows 1..25 hold "row 1" .. "row 25".
Screen labelledScreen() {
  Screen screen;
  for (int r = 1; r <= Screen::kRows; ++r) {
    screen.moveTo(r, 1);
    screen.printItem("row " + std::to_string(r));
  }
  return screen;
}

TEST(ScreenPrint, ItemsMoveToTheNextRowOrBreakAtTheRightEdge) {
  struct Case {
    int startColumn;
    int length;
    int firstRow, firstColumn;  // where the first character lands
    int endRow, endColumn;      // the cursor afterwards
  } cases[] = {
      {1, 5, 1, 1, 1, 6},
      {71, 10, 1, 71, 2, 1},  // ends exactly in column 80: the cursor goes to the next row
      {72, 10, 2, 1, 2, 11},  // would run past column 80: starts the next row
      {80, 1, 1, 80, 2, 1},   // writing into column 80
      {80, 2, 2, 1, 2, 3},
      {1, 80, 1, 1, 2, 1},   // a whole row
      {1, 85, 1, 1, 2, 6},   // longer than a row: broken at the right edge
      {10, 85, 2, 1, 3, 6},  // longer than a row, not at column 1: next row, then broken
      {1, 170, 1, 1, 3, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("start column " + std::to_string(c.startColumn) + ", length " +
                 std::to_string(c.length));
    Screen screen;
    screen.moveTo(1, c.startColumn);
    const std::string text = item(c.length);
    screen.printItem(text);
    for (int k = 0; k < c.length; ++k) {
      const int offset = c.firstColumn - 1 + k;
      EXPECT_EQ(screen.cell(c.firstRow + offset / 80, offset % 80 + 1).character,
                text[static_cast<size_t>(k)])
          << "character " << k;
    }
    if (c.firstRow == 2) {
      EXPECT_EQ(screen.trimmedRow(1), "") << "nothing is left behind on the first row";
    }
    EXPECT_EQ(screen.row(), c.endRow);
    EXPECT_EQ(screen.column(), c.endColumn);
  }
}

TEST(ScreenPrint, ItemsFollowOneAnotherOnTheRow) {
  Screen screen;
  screen.moveTo(3, 4);
  screen.printItem("AB");
  screen.printItem(" 52 ");
  screen.printItem("C");
  EXPECT_EQ(screen.trimmedRow(3), "   AB 52 C");
  EXPECT_EQ(screen.column(), 11);
}

TEST(ScreenScroll, LineBreaksOnRows24And25ScrollRows1To24) {
  struct Case {
    int row;
    bool scrolls;
  } cases[] = {{1, false}, {23, false}, {24, true}, {25, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("line break on row " + std::to_string(c.row));
    Screen screen = labelledScreen();
    screen.moveTo(c.row, 7);
    screen.lineBreak();
    EXPECT_EQ(screen.row(), c.scrolls ? 24 : c.row + 1);
    EXPECT_EQ(screen.column(), 1);
    for (int r = 1; r <= 23; ++r) {
      EXPECT_EQ(screen.trimmedRow(r), "row " + std::to_string(c.scrolls ? r + 1 : r));
    }
    EXPECT_EQ(screen.trimmedRow(24), c.scrolls ? "" : "row 24");
    EXPECT_EQ(screen.trimmedRow(25), "row 25") << "row 25 never scrolls";
  }
}

TEST(ScreenScroll, WritingIntoColumn80OfTheLastRowsScrolls) {
  struct Case {
    int row;
    int rowOfTheCharacter;  // where the character written in column 80 stands afterwards
  } cases[] = {{23, 23}, {24, 23}, {25, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE("column 80 of row " + std::to_string(c.row));
    Screen screen = labelledScreen();
    screen.moveTo(c.row, 80);
    screen.printItem("X");
    EXPECT_EQ(screen.cell(c.rowOfTheCharacter, 80).character, 'X');
    EXPECT_EQ(screen.row(), 24);
    EXPECT_EQ(screen.column(), 1);
    EXPECT_EQ(screen.trimmedRow(25).substr(0, 6), "row 25");
  }
}

TEST(ScreenScroll, ALongTextOnTheLastRowKeepsScrolling) {
  Screen screen = labelledScreen();
  screen.moveTo(24, 1);
  screen.printItem(item(170));
  EXPECT_EQ(screen.trimmedRow(22), item(80));
  EXPECT_EQ(screen.trimmedRow(23), item(160).substr(80));
  EXPECT_EQ(screen.trimmedRow(24), item(170).substr(160));
  EXPECT_EQ(screen.trimmedRow(21), "row 23");
  EXPECT_EQ(screen.trimmedRow(25), "row 25");
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 11);
}

TEST(ScreenZone, CommaMovesToTheNextPrintZone) {
  struct Case {
    int column;
    int endRow, endColumn;
  } cases[] = {
      // At a zone start the comma moves a whole zone.
      {1, 5, 15},
      {2, 5, 15},
      {14, 5, 15},
      {15, 5, 29},
      {28, 5, 29},
      {29, 5, 43},
      {43, 5, 57},
      {56, 5, 57},
      // The next zone would start at column 71 or later: a line break instead.
      {57, 6, 1},
      {60, 6, 1},
      {70, 6, 1},
      {71, 6, 1},
      {80, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from column " + std::to_string(c.column));
    Screen screen;
    screen.moveTo(5, 1);
    screen.printItem(std::string(80, 'x'));
    screen.moveTo(5, c.column);
    screen.nextZone();
    EXPECT_EQ(screen.row(), c.endRow);
    EXPECT_EQ(screen.column(), c.endColumn);
    // The zone is reached by printing blanks; a line break prints nothing on the row.
    const int blanksEnd = c.endRow == 5 ? c.endColumn : c.column;
    for (int col = 1; col <= 80; ++col) {
      const bool blanked = col >= c.column && col < blanksEnd;
      EXPECT_EQ(screen.cell(5, col).character, blanked ? ' ' : 'x') << "column " << col;
    }
  }
}

TEST(ScreenZone, ZonesLayOutAColumnTable) {
  Screen screen;
  for (const char* text : {"a", "bb", "ccc", "dddd", "eeeee", "f"}) {
    screen.printItem(text);
    screen.nextZone();
  }
  // Columns:       1             15            29            43            57
  EXPECT_EQ(screen.trimmedRow(1), "a             bb            ccc           dddd          eeeee");
  EXPECT_EQ(screen.trimmedRow(2), "f");
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 15);
}

TEST(ScreenClear, BlanksEverythingAndHomesTheCursor) {
  Screen screen = labelledScreen();
  screen.setColour(14);
  screen.moveTo(12, 40);
  screen.clear();
  EXPECT_EQ(screen.text(), std::string(25, '\n'));
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.colour(), 14) << "the colour stays in force";
  screen.printItem("A");
  EXPECT_EQ(screen.cell(1, 1).colour, 14);
}

TEST(ScreenClear, ToTheRowEndFromTheCursor) {
  struct Case {
    int column;
  } cases[] = {{1}, {2}, {40}, {79}, {80}};
  for (const Case& c : cases) {
    SCOPED_TRACE("from column " + std::to_string(c.column));
    Screen screen = labelledScreen();
    screen.moveTo(9, 1);
    screen.printItem(std::string(80, 'x'));
    screen.moveTo(9, c.column);
    screen.setColour(3);
    screen.clearToRowEnd();
    EXPECT_EQ(screen.rowText(9), std::string(static_cast<size_t>(c.column - 1), 'x') +
                                     std::string(static_cast<size_t>(81 - c.column), ' '));
    EXPECT_EQ(screen.cell(9, 80), (ScreenCell{' ', 3}));
    EXPECT_EQ(screen.row(), 9);
    EXPECT_EQ(screen.column(), c.column);
    EXPECT_EQ(screen.trimmedRow(8), "row 8");
    EXPECT_EQ(screen.trimmedRow(10), "row 10");
  }
}

// Text put at a place is cut at column 80: the row never breaks and the screen never
// scrolls, and the cursor stays where it was.
TEST(ScreenPutText, WritesInPlaceUpToColumn80) {
  struct Case {
    int row, column;
    std::string text;
    std::string rowText;  // trailing blanks removed
  } cases[] = {
      {3, 1, "abc", "abc"},
      {3, 78, "abcdef", std::string(77, ' ') + "abc"},
      {24, 80, "xyz", std::string(79, ' ') + "x"},
      {25, 79, "xyz", std::string(78, ' ') + "xy"},
      {5, 2, std::string("a\x1b") + "b", " a?b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Screen screen = labelledScreen();
    screen.moveTo(c.row, 1);
    screen.clearToRowEnd();
    screen.moveTo(9, 9);
    screen.setColour(5);
    screen.putText(c.row, c.column, c.text);
    EXPECT_EQ(screen.trimmedRow(c.row), c.rowText);
    EXPECT_EQ(screen.cell(c.row, c.column).colour, 5);
    EXPECT_EQ(screen.row(), 9);
    EXPECT_EQ(screen.column(), 9);
    EXPECT_EQ(screen.trimmedRow(23), c.row == 23 ? c.rowText : "row 23") << "nothing scrolls";
    EXPECT_EQ(screen.trimmedRow(1), "row 1");
  }
}

TEST(ScreenColour, EachCellKeepsTheColourItWasWrittenIn) {
  Screen screen;
  screen.moveTo(24, 1);
  screen.setColour(4);
  screen.printItem("AB");
  screen.setColour(14);
  screen.printItem("CD");
  screen.setColour(20);  // blinking red
  screen.printItem("E");
  const int expected[] = {4, 4, 14, 14, 20};
  for (int col = 1; col <= 5; ++col) {
    EXPECT_EQ(screen.cell(24, col).colour, expected[col - 1]) << "column " << col;
  }
  EXPECT_EQ(screen.colour(), 20);

  screen.lineBreak();  // scrolls: the coloured text moves to row 23 with its colours
  EXPECT_EQ(screen.trimmedRow(23), "ABCDE");
  for (int col = 1; col <= 5; ++col) {
    EXPECT_EQ(screen.cell(23, col).colour, expected[col - 1]) << "column " << col;
  }
}

TEST(ScreenColour, BlinkingColoursAreKeptApartFromTheirSteadyForms) {
  struct Case {
    int colour;
  } cases[] = {{0}, {7}, {15}, {16}, {20}, {27}, {31}};
  for (const Case& c : cases) {
    SCOPED_TRACE("colour " + std::to_string(c.colour));
    Screen screen;
    screen.setColour(c.colour);
    screen.printItem("Z");
    EXPECT_EQ(screen.colour(), c.colour);
    EXPECT_EQ(screen.cell(1, 1).colour, c.colour);
  }
}

// Whatever bytes are printed, a cell holds a printable character: a byte that is not one
// (a control character, DEL, any byte of a multi-byte character) shows as '?', so that a
// typed or read text can never become a control sequence on a terminal.
TEST(ScreenCharacters, BytesThatAreNotPrintableShowAsAQuestionMark) {
  struct Case {
    const char* name;
    std::string printed;
    std::string shown;
  } cases[] = {
      {"NUL", std::string("a\0b", 3), "a?b"},
      {"ESC of a title sequence", "\x1b]2;INJECTED\x07", "?]2;INJECTED?"},
      {"carriage return and line feed", "a\r\nb", "a??b"},
      {"tab and backspace", "\t\b", "??"},
      {"DEL", "\x7f", "?"},
      {"byte 0xFF", "\xff", "?"},
      {"C1 control 0x9B", std::string("\x9b") + "1m", "?1m"},
      {"two-byte character", "\xc3\xa9", "??"},
      {"blank and tilde stay", " ~", " ~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.moveTo(4, 3);
    screen.setColour(12);
    screen.printItem(c.printed);
    EXPECT_EQ(screen.trimmedRow(4), "  " + c.shown);
    EXPECT_EQ(screen.column(), 3 + static_cast<int>(c.shown.size())) << "one cell per byte";
    EXPECT_EQ(screen.cell(4, 3).colour, 12);
  }
}

TEST(ScreenCharacters, AVisibleTextShowsEachByteAsTheScreenWould) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"xterm-256color", "xterm-256color"},
      {"x\x1b]2;X\x07", "x?]2;X?"},
      {std::string("a\0\r\n\xff", 5), "a????"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(visibleText(c.text), c.shown);
    Screen screen;
    screen.printItem(c.text);
    EXPECT_EQ(screen.trimmedRow(1), c.shown);
  }
}

TEST(ScreenCharacters, EveryPrintableCharacterIsKept) {
  std::string printable;
  for (char c = ' '; c <= '~'; ++c) printable.push_back(c);
  Screen screen;
  screen.printItem(printable);
  EXPECT_EQ(screen.rowText(1) + screen.rowText(2).substr(0, printable.size() - 80), printable);
}

}  // namespace
}  // namespace durnix
