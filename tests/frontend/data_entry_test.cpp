// The D option: the entry screen, the value rules, the rhombohedral notes, the lattice
// symbol, the user matrix, the pre-abort and the impossible cell.
#include "frontend/data_entry.h"

#include "support/program_run.h"
#include "support/screen_checks.h"

namespace durnix {
namespace {

using test_support::hasText;
using test_support::kMenuLine;
using test_support::ProgramRun;
using test_support::ProgramRunTest;
using test_support::textAt;

using DataEntry = ProgramRunTest;

// Waits of one D entry that follows the first menu: 1..6 the parameters, 7 the symbol.
constexpr size_t kSymbolWait = 7;
constexpr size_t kResultWait = 8;

TEST_F(DataEntry, ScreenTextsAndColours) {
  key("D");
  run();
  ASSERT_EQ(waitCount(), 2u);
  const Screen& s = waitScreen(1);
  EXPECT_TRUE(
      hasText(s, 1, 1, " Input of lattice parameters to be checked for metrical symmetry", 14));
  EXPECT_TRUE(hasText(s, 2, 1, " " + std::string(64, '-'), 14));
  EXPECT_EQ(s.trimmedRow(3), "");
  EXPECT_TRUE(hasText(s, 4, 1, " Type data and ENTER (or just ENTER to accept the ", 14));
  EXPECT_TRUE(hasText(s, 4, 51, "default value", 7));
  EXPECT_TRUE(hasText(s, 4, 64, " in ", 14));
  EXPECT_TRUE(hasText(s, 4, 68, "[]", 4));
  EXPECT_TRUE(hasText(s, 4, 70, ")", 14));
  EXPECT_EQ(s.trimmedRow(4).size(), 70u);
  EXPECT_TRUE(
      hasText(s, 5, 1, " [pre-abort calculation with a < 0;   axes > 150 A not accepted!]", 14));
  EXPECT_TRUE(hasText(s, 15, 20, "2-Axis Criterium  : 1.00 Degree", 2));
  EXPECT_TRUE(hasText(s, 17, 20, "Experimental Error: 0.10 Degree", 2));
  EXPECT_TRUE(hasText(s, 23, 1, " Alternate input from file x.y via call DURNIX x.y", 4));
  const std::string example = " E.g. Input: 10.1,11.2,12.3,90.0,91.2,99.0,C(in quotes) ";
  EXPECT_TRUE(hasText(s, 24, 1, example, 4));
  // The menu line is gone: the entry cleared the screen.
  EXPECT_EQ(s.trimmedRow(24).size(), example.size() - 1);
  // The first prompt waits after "? " on row 7.
  EXPECT_TRUE(hasText(s, 7, 27, "a  = [", 4));
  EXPECT_TRUE(hasText(s, 7, 33, " 10.000", 7));
  EXPECT_TRUE(hasText(s, 7, 40, "]? ", 4));
  EXPECT_EQ(s.row(), 7);
  EXPECT_EQ(s.column(), 43);
}

// Each prompt: label in red, the default in white with its picture, "]" in red; all opening
// brackets in column 32. The defaults are those of the last accepted input cell.
TEST_F(DataEntry, PromptsStandAtTheirPlacesWithTheDefaults) {
  enterCell({"9.5", "10.25", "11", "91", "101.5", "-92"}, "");
  enterCell({"", "", "", "", "", ""}, "");
  run();
  ASSERT_EQ(waitCount(), 2 * kResultWait + 1);
  const Screen& s = waitScreen(kResultWait + kSymbolWait);
  struct Case {
    int row, column;
    const char* label;
    const char* shownDefault;
  };
  const Case cases[] = {
      {7, 27, "a  = [", "  9.500"},    {8, 27, "b  = [", " 10.250"},
      {9, 27, "c  = [", " 11.000"},    {10, 24, "alpha = [", "  91.00"},
      {11, 25, "beta = [", " 101.50"}, {12, 24, "gamma = [", " -92.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string label = c.label;
    EXPECT_TRUE(hasText(s, c.row, c.column, label, 4));
    EXPECT_EQ(c.column + static_cast<int>(label.size()) - 1, 32);
    EXPECT_TRUE(hasText(s, c.row, 33, c.shownDefault, 7));
    EXPECT_TRUE(hasText(s, c.row, 40, "]? ", 4));
  }
  EXPECT_TRUE(hasText(s, 13, 12, "lattice (P/I/R/F/A/B/C/X):[", 4));
  EXPECT_TRUE(hasText(s, 13, 39, "P", 7));
  EXPECT_TRUE(hasText(s, 13, 40, "]? ", 4));
  EXPECT_EQ(s.row(), 13);
  EXPECT_EQ(s.column(), 43);
}

// ENTER at every prompt runs the previous input cell with the previous symbol.
TEST_F(DataEntry, EnterEverywhereRunsThePreviousCell) {
  enterCell({"9", "10", "11", "90", "100", "90"}, "C");
  enterCell({"", "", "", "", "", ""}, "");
  run();
  ASSERT_EQ(waitCount(), 2 * kResultWait + 1);
  const Screen& first = waitScreen(kResultWait);
  const Screen& second = waitScreen(2 * kResultWait);
  EXPECT_EQ(first.trimmedRow(3),
            "Input   Cell   C   9.000  10.000  11.000  90.00 100.00  90.00     975.0");
  EXPECT_EQ(second.text(), first.text());
  // The symbol prompt of the second entry offered C.
  EXPECT_TRUE(hasText(waitScreen(kResultWait + kSymbolWait), 13, 39, "C", 7));
}

TEST_F(DataEntry, EdgeAbove150IsAskedAgainAt150Accepted) {
  key("D");
  lines({"151", "150.5", "150", "", "", "", "", "", ""});
  run();
  // Waits: menu, a, a again, a again, b, c, alpha, beta, gamma, symbol, result.
  ASSERT_EQ(waitCount(), 11u);
  for (size_t w : {2u, 3u}) {
    SCOPED_TRACE("wait " + std::to_string(w));
    const Screen& s = waitScreen(w);
    EXPECT_TRUE(hasText(s, 7, 27, "a  = [", 4));
    EXPECT_TRUE(hasText(s, 7, 33, " 10.000", 7));
    EXPECT_EQ(s.row(), 7);
    EXPECT_EQ(s.column(), 43);
    EXPECT_EQ(s.trimmedRow(8), "");  // b is not asked yet
  }
  EXPECT_EQ(waitScreen(4).row(), 8);
  EXPECT_EQ(waitScreen(10).trimmedRow(3),
            "Input   Cell   P 150.000  10.000  10.000  90.00  90.00  90.00   15000.0");
}

// The limits judge the value as it is held in the cell, in single precision: 150.000001 is
// stored as 150 and accepted, 179.9999999 is stored as 180 and asked again.
TEST_F(DataEntry, LimitsJudgeTheStoredValue) {
  key("D");
  lines({"150.000001", "", "", "179.9999999", "60", "", "", ""});
  run();
  // Waits: menu, a, b, c, alpha, alpha again, beta, gamma, symbol, result.
  ASSERT_EQ(waitCount(), 10u);
  EXPECT_EQ(waitScreen(2).row(), 8);   // a accepted at once: b is asked next
  EXPECT_EQ(waitScreen(5).row(), 10);  // alpha asked again
  EXPECT_EQ(waitScreen(9).trimmedRow(3),
            "Input   Cell   P 150.000  10.000  10.000  60.00  90.00  90.00   12990.4");
}

// Out-of-range values are asked again at the same place; values that call for the default
// are replaced silently; negative angles above -180 are kept.
TEST_F(DataEntry, ValueRules) {
  struct Case {
    const char* name;
    std::vector<std::string> input;  // the lines typed, symbol included
    std::vector<int> promptRows;     // the row of each parameter wait, in order
    const char* inputCellRow;
  };
  const Case cases[] = {
      {"b = -5 becomes the default",
       {"", "-5", "", "", "", "", ""},
       {7, 8, 9, 10, 11, 12},
       "Input   Cell   P  10.000  10.000  10.000  90.00  90.00  90.00    1000.0"},
      {"b = 0 and c = 0 become the defaults",
       {"12", "0", "0", "", "", "", ""},
       {7, 8, 9, 10, 11, 12},
       "Input   Cell   P  12.000  10.000  10.000  90.00  90.00  90.00    1200.0"},
      {"c above 150 is asked again",
       {"", "", "200", "20", "", "", "", ""},
       {7, 8, 9, 9, 10, 11, 12},
       "Input   Cell   P  10.000  10.000  20.000  90.00  90.00  90.00    2000.0"},
      {"alpha = -60 is kept, +-180 asked again",
       {"", "", "", "180", "-180", "-60", "", "", ""},
       {7, 8, 9, 10, 10, 10, 11, 12},
       "Input   Cell   P  10.000  10.000  10.000 -60.00  90.00  90.00     866.0"},
      {"beta and gamma of 180 or more are asked again, zero angles become defaults",
       {"", "", "", "0", "190", "100", "-200", "0", ""},
       {7, 8, 9, 10, 11, 11, 12, 12},
       "Input   Cell   P  10.000  10.000  10.000  90.00 100.00  90.00     984.8"},
      {"text where a number is expected reads as 0, the default",
       {"abc", "", "", "", "", "", ""},
       {7, 8, 9, 10, 11, 12},
       "Input   Cell   P  10.000  10.000  10.000  90.00  90.00  90.00    1000.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    run.key("D");
    for (const std::string& l : c.input) run.line(l);
    run.run();
    const std::vector<Screen>& waits = run.waits();
    // Menu, the parameter waits, the symbol, the menu after the result.
    ASSERT_EQ(waits.size(), c.promptRows.size() + 3);
    for (size_t i = 0; i < c.promptRows.size(); ++i) {
      EXPECT_EQ(waits[1 + i].row(), c.promptRows[i]) << "parameter wait " << i;
      EXPECT_EQ(waits[1 + i].column(), 43) << "parameter wait " << i;
    }
    EXPECT_EQ(waits.back().trimmedRow(3), c.inputCellRow) << waits.back().text();
  }
}

TEST_F(DataEntry, RhombohedralNotes) {
  struct Case {
    std::vector<std::string> parameters;
    std::string note;
  };
  const Case cases[] = {
      {{"10", "10.1", "10", "60", "60", "60"},
       "Note: Specify rhombohedral lattice on rhombohedral axes as P"},
      {{"10", "11", "", "", "", ""},
       "Note: Specify rhombohedral lattice in obverse setting on hexagonal axes as R"},
      // 0.2 + 0.2 + 0.05 = 0.45 is still below 0.5.
      {{"10", "10.2", "10", "60.05", "60", "60"},
       "Note: Specify rhombohedral lattice on rhombohedral axes as P"},
      {{"10", "10", "10", "60", "60.6", "60"},
       "Note: Specify rhombohedral lattice in obverse setting on hexagonal axes as R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters[1] + " " + c.parameters[4]);
    ProgramRun run;
    run.key("D");
    for (const std::string& l : c.parameters) run.line(l);
    run.run();
    ASSERT_EQ(run.waits().size(), kSymbolWait + 1);
    const Screen& s = run.waits()[kSymbolWait];
    EXPECT_TRUE(hasText(s, 24, 2, c.note, 14));
    EXPECT_EQ(textAt(s, 24, 1, 1), " ");
  }
}

// The symbol is looked up in upper or lower case; an unknown one gives P, an empty line
// keeps the current one.
TEST_F(DataEntry, LatticeSymbols) {
  struct Case {
    const char* symbol;
    const char* inputLetter;
  };
  const Case cases[] = {{"c", "C"}, {"C", "C"}, {"i", "I"}, {"F", "F"},
                        {"Y", "P"}, {"q", "P"}, {"", "P"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("symbol '") + c.symbol + "'");
    ProgramRun run;
    run.key("D");
    for (const char* l : {"10", "11", "12", "90", "90", "90"}) run.line(l);
    run.line(c.symbol);
    run.run();
    ASSERT_EQ(run.waits().size(), kResultWait + 1);
    EXPECT_TRUE(
        hasText(run.waits().back(), 3, 1, std::string("Input   Cell   ") + c.inputLetter + " "));
  }
}

// Symbol x opens the user matrix entry at rows 21 to 23: the file hint on row 23 is erased,
// the SPECIAL MATRIX text stands on row 24, each row offers the current row of the matrix.
TEST_F(DataEntry, UserMatrixEntryScreen) {
  enterCell({"", "", "", "", "", ""}, "x");
  lines({"0,1,0", "-1,0,0", "0,0,0"});
  run();
  // Waits: menu, six parameters, symbol, matrix rows 1..3, result.
  ASSERT_EQ(waitCount(), 12u);
  const Screen& first = waitScreen(8);
  EXPECT_EQ(first.trimmedRow(23), "");
  EXPECT_TRUE(
      hasText(first, 24, 2,
              "   SPECIAL MATRIX [X] TO BE APPLIED TO INPUT CELL BEFORE CELL REDUCTION      ", 14));
  struct Piece {
    int column;
    const char* text;
    int colour;
  };
  const Piece row1[] = {{9, "X(1,1)=[", 4}, {17, " 1 ", 7},         {20, "], X(1,2)=[", 4},
                        {31, " 0 ", 7},     {34, "], X(1,3)=[", 4}, {45, " 0 ", 7},
                        {48, "]:? ", 4}};
  for (const Piece& p : row1) EXPECT_TRUE(hasText(first, 21, p.column, p.text, p.colour));
  EXPECT_EQ(first.row(), 21);
  EXPECT_EQ(first.column(), 52);

  const Screen& third = waitScreen(10);
  EXPECT_EQ(third.trimmedRow(22), "        X(2,1)=[ 0 ], X(2,2)=[ 1 ], X(2,3)=[ 0 ]:? -1,0,0");
  EXPECT_TRUE(hasText(third, 23, 9, "X(3,1)=[ 0 ], X(3,2)=[ 0 ], X(3,3)=[ 1 ]:? "));
  EXPECT_EQ(third.row(), 23);

  // Row 1 set to (0, 1, 0), row 2 to (-1, 0, 0), row 3 kept by three zeros.
  EXPECT_EQ(waitScreen(11).trimmedRow(1),
            "SPECIAL     X = (  0.00  1.00  0.00 /  -1.00  0.00  0.00 /   0.00  0.00  1.00 )");
  EXPECT_TRUE(hasText(waitScreen(11), 3, 1, "Input   Cell   X "));
}

// A row of zeros or an empty line keeps the row; an ENTER at the symbol prompt keeps X and
// opens the matrix entry again, offering the rows set before.
TEST_F(DataEntry, UserMatrixRowsAreKeptByZerosOrAnEmptyLine) {
  enterCell({"", "", "", "", "", ""}, "x");
  lines({"0,1,0", "-1,0,0", ""});
  enterCell({"", "", "", "", "", ""}, "");
  lines({"0,0,0", "", "0, 0, 0"});
  run();
  ASSERT_EQ(waitCount(), 23u);
  const Screen& entry = waitScreen(21);  // the wait for the third row of the second entry
  EXPECT_TRUE(hasText(entry, 13, 39, "X", 7));
  EXPECT_TRUE(hasText(entry, 21, 9, "X(1,1)=[ 0 ], X(1,2)=[ 1 ], X(1,3)=[ 0 ]:? 0,0,0"));
  EXPECT_TRUE(hasText(entry, 22, 9, "X(2,1)=[-1 ], X(2,2)=[ 0 ], X(2,3)=[ 0 ]:? "));
  EXPECT_TRUE(hasText(entry, 23, 9, "X(3,1)=[ 0 ], X(3,2)=[ 0 ], X(3,3)=[ 1 ]:? "));
  const std::string matrixLine =
      "SPECIAL     X = (  0.00  1.00  0.00 /  -1.00  0.00  0.00 /   0.00  0.00  1.00 )";
  EXPECT_EQ(waitScreen(11).trimmedRow(1), matrixLine);
  EXPECT_EQ(waitScreen(22).trimmedRow(1), matrixLine);
}

// A row is kept only when all three entries are zero: entries that cancel in their sum
// still set it.
TEST_F(DataEntry, UserMatrixRowWithCancellingEntriesIsSet) {
  enterCell({"", "", "", "", "", ""}, "X");
  lines({"1,-1,0", "", ""});
  run();
  ASSERT_EQ(waitCount(), 12u);
  EXPECT_EQ(waitScreen(11).trimmedRow(1),
            "SPECIAL     X = (  1.00 -1.00  0.00 /   0.00  1.00  0.00 /   0.00  0.00  1.00 )");
}

// a < 0 aborts the entry: the current values display and the menu; the blank key then runs
// the unchanged previous input cell.
TEST_F(DataEntry, NegativeAAbortsToTheCurrentValues) {
  enterCell({"9", "10", "11", "90", "100", "90"}, "C");
  key("D");
  line("-1");
  key(" ");
  run();
  ASSERT_EQ(waitCount(), kResultWait + 4);
  const Screen& aborted = waitScreen(kResultWait + 2);
  EXPECT_TRUE(hasText(aborted, 3, 20, "CURRENT LATTICE PARAMETER VALUES", 14));
  EXPECT_TRUE(hasText(aborted, 5, 28, "    A =    9.000"));
  EXPECT_TRUE(hasText(aborted, 9, 28, " BETA =   100.00"));
  EXPECT_TRUE(hasText(aborted, 11, 26, "LATTICE =        C"));
  EXPECT_TRUE(hasText(aborted, 24, 1, kMenuLine, 4));
  EXPECT_EQ(waitScreen(kResultWait + 3).text(), waitScreen(kResultWait).text());
}

// Angles of 120 degrees pass the entry but not the volume check: the two messages on row
// 24, a key, the status header, and the menu, which still offers the previous input cell.
TEST_F(DataEntry, ImpossibleCellReturnsToTheMenu) {
  enterCell({"9", "10", "11", "90", "100", "90"}, "");
  enterCell({"", "", "", "120", "120", "120"}, "");
  key("k");
  key("D");
  lines({"", "", "", "", ""});
  run();
  // Waits: 0..8 the first run, 9..15 the second entry, 16 the key, 17 the menu, 18..23 the
  // third entry up to gamma.
  ASSERT_EQ(waitCount(), 24u);
  const Screen& impossible = waitScreen(16);
  EXPECT_TRUE(hasText(impossible, 24, 1, "IMPOSSIBLE CELL ! (VOLUME IMAGINARY)", 20));
  EXPECT_TRUE(hasText(impossible, 24, 40, "Type any character to continue:", 4));
  EXPECT_EQ(impossible.trimmedRow(24).size(), 70u);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(impossible.trimmedRow(row), "") << row;

  std::string expected(14, '\n');
  expected += std::string(19, ' ') + "2-Axis Criterium  : 1.00 Degree\n\n";
  expected += std::string(19, ' ') + "Experimental Error: 0.10 Degree\n";
  expected += std::string(6, '\n');
  expected += std::string(kMenuLine.substr(0, 78)) + "\n\n";
  EXPECT_EQ(waitScreen(17).text(), expected);
  EXPECT_TRUE(hasText(waitScreen(17), 15, 20, "2-Axis Criterium  : 1.00 Degree", 2));

  const Screen& again = waitScreen(23);
  EXPECT_TRUE(hasText(again, 7, 33, "  9.000", 7));
  EXPECT_TRUE(hasText(again, 9, 33, " 11.000", 7));
  EXPECT_TRUE(hasText(again, 10, 33, "  90.00", 7));
  EXPECT_TRUE(hasText(again, 11, 33, " 100.00", 7));
  EXPECT_TRUE(hasText(again, 12, 33, "  90.00", 7));
}

}  // namespace
}  // namespace durnix
