// The option menu: its line, the dispatch of the option keys, wrong keys, the run
// preparation and the criteria it restores at every cycle.
#include "frontend/menu.h"

#include <sstream>
#include <string>

#include "state/program_state.h"
#include "support/program_run.h"
#include "support/screen_checks.h"

namespace durnix {
namespace {

using test_support::hasText;
using test_support::kMenuLine;
using test_support::ProgramRun;
using test_support::ProgramRunTest;
using test_support::showsMenu;

using Menu = ProgramRunTest;

// The settings that a key may change, as one comparable text.
std::string settingsOf(const ProgramState& s) {
  std::ostringstream out;
  const auto cell = [&out](const CellParameters& c) {
    out << c.a << ',' << c.b << ',' << c.c << ',' << c.alpha << ',' << c.beta << ',' << c.gamma
        << ';';
  };
  cell(s.inputCell);
  cell(s.workCell);
  cell(s.expectedCell);
  out << s.latticeIndex << ',' << s.latticeText << ','
      << (s.lastCentring ? static_cast<int>(*s.lastCentring) : 0) << ';' << s.axisCriterion << ','
      << s.experimentalError << ',' << s.activeCriterion << ',' << s.activeError << ';'
      << s.debugMode << ',' << s.hardCopy << ',' << s.listFileName << ';' << s.determinantLimit
      << ',' << static_cast<int>(s.loop) << ',' << s.loopIndex << ';' << s.testNumber << ','
      << s.testsRemaining << ',' << s.testPassCount << ',' << s.testLabel << ';';
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) out << s.userMatrix(i, j) << ',';
  }
  return out.str();
}

TEST_F(Menu, LineStandsOnRow24InRedAndWaitsForAKey) {
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(waitCount(), 1u);
  const Screen& screen = waitScreen(0);
  ASSERT_EQ(kMenuLine.size(), 79u);
  EXPECT_TRUE(hasText(screen, 24, 1, kMenuLine, 4));
  // No line feed after it: nothing scrolled, the opening banner is still on row 1.
  EXPECT_EQ(screen.trimmedRow(1), std::string(71, '='));
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 80);
}

TEST_F(Menu, HelpShowsThePageWithTheMenuLineBelowThenBlankRunsTheDefaultCell) {
  key("h");
  key(" ");
  run();
  ASSERT_EQ(waitCount(), 3u);
  const Screen& help = waitScreen(1);
  EXPECT_EQ(help.trimmedRow(1),
            "The program Durnix analyzes a translation lattice as supplied by the user");
  EXPECT_EQ(help.trimmedRow(22), "The T-option provides test-data for 52 lattices.");
  EXPECT_TRUE(hasText(help, 24, 1, kMenuLine, 4));

  const Screen& result = waitScreen(2);
  EXPECT_EQ(result.trimmedRow(3),
            "Input   Cell   P  10.000  10.000  10.000  90.00  90.00  90.00    1000.0");
  EXPECT_EQ(result.trimmedRow(5),
            "Convent Cell  cP  10.000  10.000  10.000  90.00  90.00  90.00    1000.0");
  EXPECT_NE(result.trimmedRow(9).find("cubic"), std::string::npos) << result.text();
  EXPECT_TRUE(showsMenu(result));
}

// Every option letter is taken in upper and in lower case; the first screen of the option
// tells which one ran.
TEST_F(Menu, OptionLettersWorkInBothCases) {
  struct Case {
    const char* key;
    int row;
    const char* startOfRow;
  };
  const Case cases[] = {
      {"H", 1, "The program Durnix analyzes"},
      {"h", 1, "The program Durnix analyzes"},
      {"C", 2, "The program searches for 2-fold axes"},
      {"c", 2, "The program searches for 2-fold axes"},
      {"D", 1, " Input of lattice parameters"},
      {"d", 1, " Input of lattice parameters"},
      {"L", 1, "A Hard-copy of the following calculations"},
      {"l", 1, "A Hard-copy of the following calculations"},
      {"S", 1, "This option allows the search for symmetry in Super-cells"},
      {"s", 1, "This option allows the search for symmetry in Super-cells"},
      {"T", 1, "The program contains 52  testdata sets"},
      {"t", 1, "The program contains 52  testdata sets"},
      {"U", 1, "This option allows the search for symmetry in Sub cells"},
      {"u", 1, "This option allows the search for symmetry in Sub cells"},
      {"Q", 13, "                          End of program Durnix"},
      {"q", 13, "                          End of program Durnix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key ") + c.key);
    ProgramRun run;
    run.key(c.key);
    EXPECT_EQ(run.run(), 0);
    // The option's first wait, or the last screen for Q.
    const Screen& screen = run.waits().size() > 1 ? run.waits()[1] : run.terminal.finalScreen();
    EXPECT_EQ(screen.trimmedRow(c.row).rfind(c.startOfRow, 0), 0u) << screen.text();
  }
}

// Keys that are no option: the current values display, the message in white at row 20,
// column 17, and the menu again.
TEST_F(Menu, WrongKeysShowTheCurrentValuesAndTheMessage) {
  const std::string keys[] = {"x", "\r", "\x1b", std::string("\0;", 2), std::string("\0H", 2), "7"};
  for (const std::string& k : keys) {
    SCOPED_TRACE("key code " + std::to_string(static_cast<int>(k.back())) + " length " +
                 std::to_string(k.size()));
    ProgramRun run;
    run.key(k);
    run.run();
    ASSERT_EQ(run.waits().size(), 2u);
    const Screen& screen = run.waits()[1];
    EXPECT_TRUE(hasText(screen, 3, 20, "CURRENT LATTICE PARAMETER VALUES", 14));
    EXPECT_TRUE(hasText(screen, 5, 28, "    A =   10.000"));
    // No run yet: no lattice letter after the label.
    EXPECT_EQ(screen.trimmedRow(11), std::string(25, ' ') + "LATTICE =");
    EXPECT_TRUE(hasText(screen, 20, 17, "Wrong or no option selected, try again !", 7));
    EXPECT_EQ(screen.trimmedRow(20).size(), 16u + 40u);
    EXPECT_TRUE(hasText(screen, 22, 1, "Select D-option to Enter Lattice Parameters", 4));
    EXPECT_TRUE(hasText(screen, 24, 1, kMenuLine, 4));
  }
}

// A wrong key changes no setting: the state after it equals the state at the first menu.
TEST_F(Menu, WrongKeysChangeNoSetting) {
  const std::string before = settingsOf(*runWithState());
  for (const std::string& k :
       {std::string("x"), std::string("\r"), std::string("\x1b"), std::string("\0;", 2)}) {
    SCOPED_TRACE("key code " + std::to_string(static_cast<int>(k.back())));
    terminal.queueKey(k);
    EXPECT_EQ(settingsOf(*runWithState()), before);
  }
}

// Before a run the menu line is hidden by "WORKING" and 71 blanks, blinking red. The run
// clears the screen afterwards, so the line is caught between two waits.
TEST_F(Menu, RunPreparationShowsWorkingOnRow24) {
  for (const char* k : {" ", "D", "d"}) {
    SCOPED_TRACE(std::string("key '") + k + "'");
    ProgramRun run;
    bool seen = false;
    Screen working;
    run.terminal.watcher = [&](const Screen& screen) {
      if (!seen && screen.rowText(24).rfind("WORKING", 0) == 0) {
        working = screen;
        seen = true;
      }
    };
    run.key(k);
    run.run();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(hasText(working, 24, 1, "WORKING" + std::string(71, ' '), 20));
    // Shown over the menu screen, before anything of the run or of the entry.
    EXPECT_EQ(working.trimmedRow(1), std::string(71, '='));
  }
}

// A single test runs with the criteria 2 and 0.05; the next menu cycle brings back the
// user's 1.5 and 1.0, seen in the next run's axes table and verdict.
TEST_F(Menu, CycleAfterATestRunRestoresTheUserCriteria) {
  key("C");
  lines({"1.5", "1"});
  key("T");
  line("2");
  key(" ");
  run();
  ASSERT_EQ(waitCount(), 7u);
  const Screen& test = waitScreen(5);
  EXPECT_EQ(test.trimmedRow(1).rfind("TEST: 2 - VORSK TEST", 0), 0u) << test.text();
  EXPECT_NE(test.trimmedRow(12).find("(CRIT=  2.0;"), std::string::npos) << test.text();
  EXPECT_NE(test.trimmedRow(8).find("pseudo"), std::string::npos) << test.text();

  const Screen& again = waitScreen(6);
  EXPECT_EQ(again.trimmedRow(3), test.trimmedRow(3));  // the same input cell
  EXPECT_EQ(again.trimmedRow(1), "");                  // no test label: the test state is reset
  EXPECT_NE(again.trimmedRow(12).find("(CRIT=  1.5;"), std::string::npos) << again.text();
  EXPECT_NE(again.trimmedRow(8).find("metrically"), std::string::npos) << again.text();
}

// With a data file the first cycle takes a blank without waiting and runs the file's cell;
// the second cycle waits for a key as usual.
TEST_F(Menu, DataFileCellRunsWithoutAKey) {
  write("cell.dat", "5,5,5,60,60,60,\"P\"\n");
  run("cell.dat");
  ASSERT_EQ(waitCount(), 1u);
  const Screen& result = waitScreen(0);
  EXPECT_EQ(result.trimmedRow(3),
            "Input   Cell   P   5.000   5.000   5.000  60.00  60.00  60.00      88.4");
  EXPECT_EQ(result.trimmedRow(5).rfind("Convent Cell  cF   7.071   7.071   7.071", 0), 0u)
      << result.text();
  EXPECT_TRUE(showsMenu(result));
}

}  // namespace
}  // namespace durnix
