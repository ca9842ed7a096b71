// The criteria and mode options: C, L, S, U, T and Q, as whole program runs.
#include "frontend/options.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/screen_checks.h"

namespace durnix {
namespace {

using test_support::hasText;
using test_support::ProgramRun;
using test_support::ProgramRunTest;
using test_support::showsLoopPrompt;
using test_support::showsMenu;
using test_support::textAt;

// ---------------------------------------------------------------------------------------
// C option

using CriteriaOption = ProgramRunTest;

TEST_F(CriteriaOption, ScreenTextsAndPrompts) {
  key("C");
  lines({"-2", ""});
  run();
  ASSERT_EQ(waitCount(), 4u);
  const Screen& s = waitScreen(1);
  const char* rows[] = {
      "",
      "The program searches for 2-fold axes of the reduced lattice with the property",
      "of coinciding direct and reciprocal lattice vectors. In view of experimental",
      "error, a small angular range of coincidence should be considered.",
      "The corresponding parameter may be set to a value as critical as the assumed",
      "maximum experimental error or to a somewhat higher angle to catch cases of",
      "pseudo-symmetry and possible twinning. (Maximum allowed value = 5 degrees)",
      "",
      "The symmetry of a cell based on coincidence angles less than the  Exp. Error is",
      "marked as metrical, otherwise pseudo. FOM indicates the poorest fit (Degrees).",
      "Note: Metrical symmetry may be accidental; the actual symmetry may be a",
      "sub-group of it.(e.g. subgroups of hexagonal may be o,m or a)",
  };
  for (int r = 1; r <= 12; ++r) {
    const std::string expected = rows[r - 1];
    EXPECT_EQ(s.trimmedRow(r), expected) << "row " << r;
    EXPECT_TRUE(hasText(s, r, 1, expected, r >= 11 ? 14 : 15));
  }
  EXPECT_TRUE(hasText(s, 15, 20, "2-Axis Criterium  : 1.00 Degree", 2));
  const std::string label = "Maximum Angle between Direct and Reciprocal axes(deg.):[";
  EXPECT_TRUE(hasText(s, 23, 1, label, 4));
  EXPECT_TRUE(hasText(s, 23, 57, "1.0", 7));
  EXPECT_TRUE(hasText(s, 23, 60, "]? ", 4));
  EXPECT_EQ(s.row(), 23);
  EXPECT_EQ(s.column(), 63);

  // The header is printed again with the new criterion before the error is asked; row 23
  // is blanked and holds the second prompt from column 28.
  const Screen& e = waitScreen(2);
  EXPECT_TRUE(hasText(e, 15, 20, "2-Axis Criterium  : 2.00 Degree", 2));
  EXPECT_TRUE(hasText(e, 17, 20, "Experimental Error: 0.10 Degree       DEBUG ", 2));
  EXPECT_EQ(textAt(e, 23, 1, 27), std::string(27, ' '));
  EXPECT_TRUE(hasText(e, 23, 28, "Experimental Error(degree):[", 4));
  EXPECT_TRUE(hasText(e, 23, 56, "0.1", 7));
  EXPECT_TRUE(hasText(e, 23, 59, "]? ", 4));
  EXPECT_EQ(e.column(), 62);
  // The bracket shows 1.0 and 0.1 whatever the current values are.
  EXPECT_TRUE(hasText(e, 23, 56, "0.1"));
}

// The values taken, seen in the status header of the current values display that follows.
TEST_F(CriteriaOption, ValuesAndDebugMode) {
  struct Case {
    const char* criterion;
    const char* error;
    const char* row15;  // from column 20
    const char* row17;
  };
  const Case cases[] = {
      {"", "", "2-Axis Criterium  : 1.00 Degree", "Experimental Error: 0.10 Degree"},
      {"-2", "0.5", "2-Axis Criterium  : 2.00 Degree",
       "Experimental Error: 0.50 Degree       DEBUG"},
      {"7", "", "2-Axis Criterium  : 1.00 Degree", "Experimental Error: 0.10 Degree"},
      {"-7", "", "2-Axis Criterium  : 1.00 Degree", "Experimental Error: 0.10 Degree       DEBUG"},
      {"5", "1", "2-Axis Criterium  : 5.00 Degree", "Experimental Error: 1.00 Degree"},
      {"0.3", "1.5", "2-Axis Criterium  : 0.30 Degree", "Experimental Error: 0.10 Degree"},
      {"-0.25", "-0.5", "2-Axis Criterium  : 0.25 Degree",
       "Experimental Error: 0.10 Degree       DEBUG"},
      {"5.01", "0.01", "2-Axis Criterium  : 1.00 Degree", "Experimental Error: 0.01 Degree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("criterion '") + c.criterion + "', error '" + c.error + "'");
    ProgramRun run;
    run.key("C");
    run.line(c.criterion);
    run.line(c.error);
    run.run();
    ASSERT_EQ(run.waits().size(), 4u);
    const Screen& s = run.waits()[3];
    EXPECT_TRUE(hasText(s, 3, 20, "CURRENT LATTICE PARAMETER VALUES"));
    EXPECT_EQ(s.trimmedRow(15), std::string(19, ' ') + c.row15);
    EXPECT_EQ(s.trimmedRow(17), std::string(19, ' ') + c.row17);
    EXPECT_TRUE(showsMenu(s));
  }
}

// A zero or positive criterion switches debug mode off again.
TEST_F(CriteriaOption, PositiveCriterionSwitchesDebugOff) {
  key("C");
  lines({"-1", ""});
  key("C");
  lines({"1", ""});
  run();
  // Waits: menu, criterion, error, menu, criterion, error, menu.
  ASSERT_EQ(waitCount(), 7u);
  const std::string debugRow = std::string(19, ' ') + "Experimental Error: 0.10 Degree       DEBUG";
  EXPECT_EQ(waitScreen(3).trimmedRow(17), debugRow);
  EXPECT_EQ(waitScreen(4).trimmedRow(17), debugRow);  // the header before the new criterion
  EXPECT_EQ(waitScreen(6).trimmedRow(17), std::string(19, ' ') + "Experimental Error: 0.10 Degree");
}

// ---------------------------------------------------------------------------------------
// L option

using ListingOption = ProgramRunTest;

TEST_F(ListingOption, OpensTheListingOnceAndShowsTheNotice) {
  key("L");
  key("L");
  key(" ");
  key("Q");
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(waitCount(), 4u);
  const Screen& s = waitScreen(1);
  EXPECT_TRUE(hasText(s, 1, 1, "A Hard-copy of the following calculations will be written to", 15));
  EXPECT_EQ(s.trimmedRow(2), "the file:     DURNIX.LIS");
  EXPECT_TRUE(hasText(s, 15, 20, "2-Axis Criterium  : 1.00 Degree       Hard-Copy ", 2));
  EXPECT_TRUE(showsMenu(s));
  EXPECT_EQ(waitScreen(2).text(), s.text());
  // The second L did not replace the file: the run after it is in the listing.
  EXPECT_NE(read("DURNIX.LIS").find("Input   Cell   P  10.000  10.000  10.000"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// S and U options

using CellLoopOption = ProgramRunTest;

TEST_F(CellLoopOption, ScreensAndPrompts) {
  struct Case {
    const char* key;
    std::vector<std::string> rows;
    const char* prompt;
  };
  const Case cases[] = {
      {"S",
       {"This option allows the search for symmetry in Super-cells (see Tarvelo,",
        "J.Appl.Cryst. 9,(1976),491). The program contains 7 matrices with",
        "determinant 2, 13 with determinant 3  and 35 with determinant 4 to be",
        "applied on the primitive cell before reduction.",
        "This option may be used to identify cases with possibly missed subcell",
        "reflections or to identify possible twin-laws."},
       "Determinant of SuperCell Transformation =(1,2,3 or 4):["},
      {"U",
       {"This option allows the search for symmetry in Sub cells (see",
        "Tarvelo, J.Appl.Cryst. 9,(1976),491). The program contains 7",
        "matrices with determinant 1/2, 13 with determinant 1/3 and",
        "35 with determinant 1/4 to be applied on the primitive cell", "before reduction."},
       "1/Determinant of SubCell Transformation =(1,2,3 or 4):["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ProgramRun run;
    run.key(c.key);
    run.run();
    ASSERT_EQ(run.waits().size(), 2u);
    const Screen& s = run.waits()[1];
    for (size_t r = 0; r < c.rows.size(); ++r) {
      EXPECT_EQ(s.trimmedRow(static_cast<int>(r) + 1), c.rows[r]);
      EXPECT_TRUE(hasText(s, static_cast<int>(r) + 1, 1, c.rows[r], 15));
    }
    EXPECT_TRUE(hasText(s, 15, 20, "2-Axis Criterium  : 1.00 Degree", 2));
    const std::string prompt = c.prompt;
    EXPECT_TRUE(hasText(s, 23, 1, prompt, 4));
    const int column = static_cast<int>(prompt.size()) + 1;
    EXPECT_TRUE(hasText(s, 23, column, "1", 7));
    EXPECT_TRUE(hasText(s, 23, column + 1, "])? ", 4));
  }
}

// The determinant limit, rounded to the nearest integer; out of range gives 1. The status
// header of the current values display shows the loop on row 19.
TEST_F(CellLoopOption, LimitsAndTheHeaderLine) {
  struct Case {
    const char* key;
    const char* limit;
    const char* row19;  // from column 20; empty when no loop line is shown
  };
  const Case cases[] = {
      {"S", "3", "SUPER Cell Loop   :21,   DET= 3"},
      {"S", "2.6", "SUPER Cell Loop   :21,   DET= 3"},
      {"S", "2", "SUPER Cell Loop   : 8,   DET= 2"},
      {"S", "2.5", "SUPER Cell Loop   : 8,   DET= 2"},  // ties round to even
      {"S", "4", "SUPER Cell Loop   :56,   DET= 4"},
      {"S", "5", ""},
      {"S", "0", ""},
      {"S", "", ""},
      {"S", "-2", ""},
      {"U", "4", "SUB   Cell Loop   :56 ,1/DET= 4"},
      {"U", "2", "SUB   Cell Loop   : 8 ,1/DET= 2"},
      {"U", "1.4", ""},
      {"U", "3.5", "SUB   Cell Loop   :56 ,1/DET= 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " '" + c.limit + "'");
    ProgramRun run;
    run.key(c.key);
    run.line(c.limit);
    run.run();
    ASSERT_EQ(run.waits().size(), 3u);
    const Screen& s = run.waits()[2];
    EXPECT_TRUE(hasText(s, 3, 20, "CURRENT LATTICE PARAMETER VALUES"));
    EXPECT_EQ(s.trimmedRow(18), "");
    const std::string row19 = c.row19;
    if (row19.empty()) {
      EXPECT_EQ(s.trimmedRow(19), "");
    } else {
      EXPECT_TRUE(hasText(s, 19, 1, std::string(19, ' ') + row19 + " ", 2));
      EXPECT_EQ(s.trimmedRow(19).size(), 19 + row19.size());
    }
  }
}

// A run of the default cell makes one result per stored matrix, with the continue prompt
// after every one but the last.
TEST_F(CellLoopOption, RunsEveryMatrixWithThePromptBetween) {
  struct Case {
    const char* key;
    const char* limit;
    size_t matrices;
  };
  const Case cases[] = {
      {"S", "2", 8}, {"S", "3", 21}, {"S", "4", 56}, {"U", "4", 56}, {"U", "1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.limit);
    ProgramRun run;
    run.key(c.key);
    run.line(c.limit);
    run.key(" ");
    for (size_t i = 1; i < c.matrices; ++i) run.key(i % 2 == 0 ? "y" : "\r");
    run.run();
    const std::vector<Screen>& waits = run.waits();
    // Menu, limit, menu, the prompts, the menu after the last matrix.
    ASSERT_EQ(waits.size(), 3 + c.matrices);
    for (size_t i = 1; i < c.matrices; ++i) {
      const Screen& s = waits[2 + i];
      EXPECT_TRUE(showsLoopPrompt(s)) << "after matrix " << i << "\n" << s.text();
      if (c.matrices > 1) {
        EXPECT_EQ(s.trimmedRow(6).substr(0, 15), std::string(c.key[0] == 'S' ? "SUPER" : "SUB  ") +
                                                     " TRANSF:" + (i < 10 ? " " : "") +
                                                     std::to_string(i));
      }
    }
    EXPECT_TRUE(showsMenu(waits.back()));
    EXPECT_FALSE(showsLoopPrompt(waits.back()));
  }
}

TEST_F(CellLoopOption, ContinuePromptTextAndColours) {
  key("S");
  line("2");
  key(" ");
  key("y");
  run();
  ASSERT_EQ(waitCount(), 5u);
  const Screen& s = waitScreen(3);
  EXPECT_TRUE(hasText(s, 24, 47, "CONTINUE SUPER/SUB LOOP(Y/N):[", 12));
  EXPECT_TRUE(hasText(s, 24, 77, "Y", 7));
  EXPECT_TRUE(hasText(s, 24, 78, "]?", 12));
  EXPECT_EQ(textAt(s, 24, 1, 46), std::string(46, ' '));
  EXPECT_TRUE(hasText(waitScreen(4), 6, 1, "SUPER TRANSF: 2"));
}

// "n" or "N" at the continue prompt ends the loop; the next cell starts again at matrix 1.
TEST_F(CellLoopOption, NoEndsTheLoopEarly) {
  for (const char* no : {"n", "N"}) {
    SCOPED_TRACE(no);
    ProgramRun run;
    run.key("S");
    run.line("2");
    run.key(" ");
    run.key(std::string("\0H", 2));  // a cursor key continues
    run.key(no);
    run.key(" ");
    run.run();
    const std::vector<Screen>& waits = run.waits();
    // Menu, limit, menu, prompt 1, prompt 2, menu, prompt 1 of the next run.
    ASSERT_EQ(waits.size(), 7u);
    EXPECT_TRUE(showsLoopPrompt(waits[3]));
    EXPECT_TRUE(showsLoopPrompt(waits[4]));
    EXPECT_TRUE(hasText(waits[4], 6, 1, "SUPER TRANSF: 2"));
    EXPECT_TRUE(showsMenu(waits[5]));
    EXPECT_TRUE(hasText(waits[5], 6, 1, "SUPER TRANSF: 2"));
    EXPECT_TRUE(showsLoopPrompt(waits[6]));
    EXPECT_TRUE(hasText(waits[6], 6, 1, "SUPER TRANSF: 1"));
  }
}

// ---------------------------------------------------------------------------------------
// T option

using TestOption = ProgramRunTest;

TEST_F(TestOption, ScreenTextsAndTheTestCriteria) {
  key("C");
  lines({"3", "0.5"});
  key("T");
  run();
  ASSERT_EQ(waitCount(), 5u);
  const Screen& s = waitScreen(4);
  const char* rows[] = {
      "The program contains 52  testdata sets from which one may be choosen.",
      "A return or 0 gives a full test for all sets ( -1 in addition loops over all",
      "supercells , -2 over all subcells and -3 pre-aborts).",
      "(At the end of the test(run) the number 1 or  52  should appear in the",
      "upper right corner).",
      "",
  };
  for (int r = 1; r <= 6; ++r) {
    EXPECT_EQ(s.trimmedRow(r), rows[r - 1]) << "row " << r;
    EXPECT_TRUE(hasText(s, r, 1, rows[r - 1], 15));
  }
  const std::string label = std::string(26, ' ') + "Testnumber:[";
  EXPECT_TRUE(hasText(s, 7, 1, label, 4));
  EXPECT_TRUE(hasText(s, 7, 39, "0", 7));
  EXPECT_TRUE(hasText(s, 7, 40, "]? ", 4));
  EXPECT_EQ(s.row(), 7);
  EXPECT_EQ(s.column(), 43);
  EXPECT_TRUE(hasText(s, 12, 19, " Criteria used in this test-run", 14));
  EXPECT_TRUE(hasText(s, 13, 19, " " + std::string(30, '='), 14));
  // The test criteria, not the user's 3 and 0.5.
  EXPECT_TRUE(hasText(s, 15, 20, "2-Axis Criterium  : 2.00 Degree", 2));
  EXPECT_TRUE(hasText(s, 17, 20, "Experimental Error: 0.05 Degree", 2));
  EXPECT_EQ(s.trimmedRow(15).size(), 19u + 31u);
}

// Counts the results judged O.K. during a run, on the screens between the waits: a result
// whose conventional cell line (row 5) ends in "  O.K." under a "TEST: " label on row 1.
struct PassWatch {
  std::map<std::string, int> passesByLabel;
  int passes = 0;
  bool showingPass = false;

  static bool startsWith(const Screen& screen, int row, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (screen.cell(row, static_cast<int>(i) + 1).character != text[i]) return false;
    }
    return true;
  }

  // Called after every printed item, so it looks at single cells before building any text.
  void watch(const Screen& screen) {
    const bool pass = screen.cell(5, 76).character == 'K' && startsWith(screen, 1, "TEST: ") &&
                      startsWith(screen, 5, "Convent Cell  ") &&
                      textAt(screen, 5, 72, 6) == "  O.K.";
    if (pass && !showingPass) {
      ++passes;
      ++passesByLabel[textAt(screen, 1, 1, 70)];
    }
    showingPass = pass;
  }
};

// A full test run: no prompt at all, every one of the 52 sets judged O.K. exactly once, the
// counter at the top right shows 52.
TEST_F(TestOption, FullTestRunPassesAll52Sets) {
  for (const char* number : {"0", ""}) {
    SCOPED_TRACE(std::string("test number '") + number + "'");
    ProgramRun run;
    PassWatch watch;
    run.terminal.watcher = [&watch](const Screen& s) { watch.watch(s); };
    run.key("S");
    run.line("2");  // replaced by the single matrix of the full test run
    run.key("T");
    run.line(number);
    run.key(" ");  // the next run keeps the single-matrix loop: no prompt
    run.run();
    const std::vector<Screen>& waits = run.waits();
    // Menu, limit, menu, test number, menu after the test run, menu after the blank run.
    ASSERT_EQ(waits.size(), 6u);
    const Screen& end = waits[4];
    EXPECT_TRUE(showsMenu(end));
    EXPECT_TRUE(hasText(end, 1, 78, " 52", 15));
    EXPECT_EQ(end.trimmedRow(1).rfind("TEST: 52 - ", 0), 0u) << end.text();
    EXPECT_TRUE(hasText(end, 5, 72, "  O.K."));
    EXPECT_EQ(watch.passes, 52);
    EXPECT_EQ(watch.passesByLabel.size(), 52u);
    for (const auto& [label, count] : watch.passesByLabel) EXPECT_EQ(count, 1) << label;
    // No loop line: limit 1 and a blank label.
    EXPECT_TRUE(showsMenu(waits[5]));
    EXPECT_EQ(waits[5].trimmedRow(6), "");
  }
}

// -1 and -2 run all 52 sets through the 56 super-cell or sub-cell matrices without a prompt.
TEST_F(TestOption, FullTestRunsOverAllSuperAndSubCells) {
  struct Case {
    const char* number;
    const char* lastMatrixLine;
  };
  const Case cases[] = {{"-1", "SUPER TRANSF:56 "}, {"-2", "SUB   TRANSF:56 "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ProgramRun run;
    PassWatch watch;
    run.terminal.watcher = [&watch](const Screen& s) { watch.watch(s); };
    run.key("T");
    run.line(c.number);
    run.run();
    const std::vector<Screen>& waits = run.waits();
    ASSERT_EQ(waits.size(), 3u);
    const Screen& end = waits[2];
    EXPECT_TRUE(showsMenu(end));
    EXPECT_EQ(end.trimmedRow(1).rfind("TEST: 52 - ", 0), 0u) << end.text();
    EXPECT_TRUE(hasText(end, 6, 1, c.lastMatrixLine)) << end.text();
    // Only the identity reproduces the expected cell of a set: one O.K. per set.
    EXPECT_TRUE(hasText(end, 1, 78, " 52", 15));
    EXPECT_EQ(watch.passes, 52);
    EXPECT_EQ(watch.passesByLabel.size(), 52u);
  }
}

TEST_F(TestOption, NumbersWithoutTestData) {
  for (const char* number : {"53", "-4", "100"}) {
    SCOPED_TRACE(number);
    ProgramRun run;
    run.key("T");
    run.line(number);
    run.run();
    ASSERT_EQ(run.waits().size(), 3u);
    const Screen& s = run.waits()[2];
    // The T screen stays; the message stands below the prompt after an empty row.
    EXPECT_EQ(s.trimmedRow(1).rfind("The program contains 52", 0), 0u) << s.text();
    EXPECT_EQ(s.trimmedRow(7), std::string(26, ' ') + "Testnumber:[0]? " + number);
    EXPECT_EQ(s.trimmedRow(8), "");
    EXPECT_EQ(s.trimmedRow(9), " No Test Data for this number!");
    EXPECT_TRUE(hasText(s, 9, 1, " No Test Data for this number!", 15));
    EXPECT_TRUE(hasText(s, 12, 19, " Criteria used in this test-run"));
    EXPECT_TRUE(showsMenu(s));
  }
}

TEST_F(TestOption, MinusThreePreAborts) {
  key("T");
  line("-3");
  key(" ");
  run();
  ASSERT_EQ(waitCount(), 4u);
  const Screen& s = waitScreen(2);
  EXPECT_TRUE(hasText(s, 3, 20, "CURRENT LATTICE PARAMETER VALUES", 14));
  // Nothing was run: the lattice line still has no letter.
  EXPECT_EQ(s.trimmedRow(11), std::string(25, ' ') + "LATTICE =");
  EXPECT_TRUE(showsMenu(s));
  // The user's criteria are back for the next run.
  EXPECT_NE(waitScreen(3).trimmedRow(12).find("(CRIT=  1.0;"), std::string::npos);
}

// Every test choice starts the O.K. counter again: a second single test shows 1, a full test
// run after it 52.
TEST_F(TestOption, CounterStartsAgainForEveryChoice) {
  key("T");
  line("7");
  key("T");
  line("8");
  key("T");
  line("0");
  run();
  ASSERT_EQ(waitCount(), 7u);
  EXPECT_TRUE(hasText(waitScreen(2), 1, 78, "  1", 15));
  EXPECT_EQ(waitScreen(4).trimmedRow(1).rfind("TEST: 8 - R LATTICE", 0), 0u);
  EXPECT_TRUE(hasText(waitScreen(4), 1, 78, "  1", 15));
  EXPECT_TRUE(hasText(waitScreen(6), 1, 78, " 52", 15));
}

// A single test set runs through the current cell loop: with S limit 2, eight matrices with
// the continue prompt between them.
TEST_F(TestOption, SingleTestWithSuperCellLoop) {
  key("S");
  line("2");
  key("T");
  line("7");
  for (int i = 1; i < 8; ++i) key("y");
  run();
  // Menu, limit, menu, test number, 7 prompts, menu.
  ASSERT_EQ(waitCount(), 12u);
  for (size_t i = 1; i < 8; ++i) {
    const Screen& s = waitScreen(3 + i);
    SCOPED_TRACE("after matrix " + std::to_string(i));
    EXPECT_TRUE(showsLoopPrompt(s)) << s.text();
    EXPECT_EQ(s.trimmedRow(1).rfind("TEST: 7 - R - LATTICE", 0), 0u) << s.text();
    EXPECT_TRUE(hasText(s, 6, 1, "SUPER TRANSF: " + std::to_string(i)));
  }
  const Screen& end = waitScreen(11);
  EXPECT_TRUE(showsMenu(end));
  EXPECT_TRUE(hasText(end, 6, 1, "SUPER TRANSF: 8"));
  // The identity gives the expected hR cell.
  EXPECT_TRUE(hasText(waitScreen(4), 5, 1, "Convent Cell  hR  13.443  13.443  24.639"));
  EXPECT_TRUE(hasText(waitScreen(4), 5, 72, "  O.K."));
}

// ---------------------------------------------------------------------------------------
// Q option

using QuitOption = ProgramRunTest;

TEST_F(QuitOption, EndsTheProgramWithTheClosingText) {
  key("q");
  key("x");  // never read
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(terminal.pendingInput(), 1u);
  const Screen& s = terminal.finalScreen();
  std::string expected(12, '\n');
  expected += std::string(25, ' ') + " End of program Durnix\n";
  expected += std::string(12, '\n');
  EXPECT_EQ(s.text(), expected);
  EXPECT_TRUE(hasText(s, 13, 26, " End of program Durnix", 15));
  EXPECT_EQ(errors(), "");
}

TEST_F(QuitOption, NamesTheOpenListing) {
  key("L");
  key("Q");
  key("x");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(terminal.pendingInput(), 1u);
  const Screen& s = terminal.finalScreen();
  EXPECT_EQ(s.trimmedRow(5), std::string(20, ' ') + "Hard-Copy Listing on: DURNIX.LIS");
  EXPECT_TRUE(hasText(s, 13, 26, " End of program Durnix"));
  EXPECT_TRUE(std::filesystem::exists(directory() / "DURNIX.LIS"));
}

}  // namespace
}  // namespace durnix
