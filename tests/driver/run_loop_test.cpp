// The run loop: the cell loop over stored matrices, its prompts, the impossible-cell path,
// debug mode, full test runs and the reduction guard.
#include "driver/run_loop.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/memory_terminal.h"
#include "console/number_format.h"
#include "driver/driver_support.h"
#include "driver/startup.h"
#include "frontend/menu.h"
#include "frontend/options.h"
#include "geometry/transform.h"
#include "tables/matrix_table.h"

namespace durnix {
namespace {

using driver_test::expectText;
using driver_test::key;
using driver_test::kLoopPrompt;
using driver_test::kMenuLine;
using driver_test::line;
using driver_test::ProgramRun;
using driver_test::rowWith;
using driver_test::waitsWith;

constexpr const char* kCubicP =
    "Convent Cell  cP  10.000  10.000  10.000  90.00  90.00  90.00    1000.0";

bool showsLoopPrompt(const Screen& screen) {
  return screen.rowText(24).substr(46, kLoopPrompt.size()) == kLoopPrompt;
}

// The class of the stored matrix at position p of a cell loop of limit 4.
int classOfPosition(int p) {
  if (p == 1) return 1;
  if (p <= 8) return 2;
  if (p <= 21) return 3;
  return 4;
}

// The stored-matrix line (row 6) of a result, as it must read for matrix `base` + p.
std::string storedMatrixLine(const std::string& label, int base, int p) {
  const char* const* text = storedMatrixText(base + p);
  std::string expected = label + " TRANSF:" + formatPicture("## ", p) + "(";
  for (int k = 0; k < 9; ++k) {
    expected += formatPicture("###.#", std::strtod(text[k], nullptr));
    if (k == 2 || k == 5) expected += "/";
  }
  expected += ")";
  expected += label == "SUPER" ? "   DET = " : " 1/DET = ";
  expected += std::to_string(classOfPosition(p));
  return expected;
}

TEST(CellLoop, DefaultLoopRunsTheIdentityOnceWithoutPrompt) {
  ProgramRun run;
  run.queue({key(" ")});
  EXPECT_EQ(run.run(), 0);
  ASSERT_EQ(run.waits().size(), 2u) << "the opening menu, then the menu after the one result";
  const Screen& after = run.waits()[1];
  EXPECT_EQ(after.trimmedRow(5), kCubicP);
  EXPECT_EQ(after.trimmedRow(6), "") << "no stored-matrix line for a one-matrix loop";
  EXPECT_FALSE(showsLoopPrompt(after));
  EXPECT_EQ(after.rowText(24).substr(0, kMenuLine.size()), kMenuLine);
}

// A key other than n or N at each of the 55 prompts runs every stored matrix of limit 4;
// the default cubic cell gives one metrical result per matrix and no other prompt.
TEST(CellLoop, LimitFourRunsAllFiftySixStoredMatrices) {
  struct Case {
    const char* option;
    std::string label;
    int base;  // the matrix before the first of the loop
  };
  const Case cases[] = {{"S", "SUPER", 15}, {"U", "SUB  ", 71}};
  // Every answer but n and N goes on, function and cursor keys included.
  const std::vector<std::string> answers = {"y", "Y", "\r", " ", "x", std::string("\0H", 2)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    run.queue({key(c.option), line("4"), key(" ")});
    for (size_t k = 0; k < 55; ++k) run.queue(key(answers[k % answers.size()]));
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.terminal.pendingInput(), 0u);

    std::vector<size_t> prompts;
    for (size_t k = 0; k < run.waits().size(); ++k) {
      if (showsLoopPrompt(run.waits()[k])) prompts.push_back(k);
    }
    ASSERT_EQ(prompts.size(), 55u);
    for (int p = 1; p <= 55; ++p) {
      const Screen& screen = run.waits()[prompts[static_cast<size_t>(p - 1)]];
      EXPECT_EQ(screen.trimmedRow(6), storedMatrixLine(c.label, c.base, p)) << "position " << p;
    }
    // The last matrix is followed by the menu, not by a prompt.
    ASSERT_EQ(prompts.back() + 2, run.waits().size());
    const Screen& last = run.waits().back();
    EXPECT_FALSE(showsLoopPrompt(last));
    EXPECT_EQ(last.trimmedRow(6), storedMatrixLine(c.label, c.base, 56));
    EXPECT_EQ(last.rowText(24).substr(0, kMenuLine.size()), kMenuLine);
  }
}

TEST(CellLoop, ContinuePromptColours) {
  ProgramRun run;
  run.queue({key("S"), line("2"), key(" ")});
  EXPECT_EQ(run.run(), 0);
  ASSERT_EQ(run.waits().size(), 4u);
  const Screen& prompt = run.waits()[3];
  expectText(prompt, 24, 47, "CONTINUE SUPER/SUB LOOP(Y/N):[", 12);
  expectText(prompt, 24, 77, "Y", 7);
  expectText(prompt, 24, 78, "]?", 12);
  EXPECT_EQ(prompt.colour(), 15);
}

TEST(CellLoop, NoAtTheFirstPromptEndsTheLoopAndTheNextCellStartsAgain) {
  ProgramRun run;
  run.queue({key("S"), line("4"), key(" "), key("n"), key(" "), key("N")});
  EXPECT_EQ(run.run(), 0);
  std::vector<size_t> prompts;
  for (size_t k = 0; k < run.waits().size(); ++k) {
    if (showsLoopPrompt(run.waits()[k])) prompts.push_back(k);
  }
  ASSERT_EQ(prompts.size(), 2u);
  for (size_t k : prompts) EXPECT_EQ(run.waits()[k].trimmedRow(6), storedMatrixLine("SUPER", 15, 1));
  // After each "n" the menu comes back.
  EXPECT_EQ(prompts[1], prompts[0] + 2);
  EXPECT_EQ(prompts[1] + 2, run.waits().size());
  EXPECT_FALSE(showsLoopPrompt(run.waits().back()));
}

// A state as the run loop has it after start-up, with the tables loaded.
class RunCellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startUp(state, console, "");
    loadTables(state, console);
    lookUpLatticeSymbol(state);
    // The criteria in force as the menu and the top of the run loop set them.
    state.activeCriterion = state.axisCriterion;
    state.activeError = state.experimentalError;
    const float tangent = stored(std::tan(state.degToRad * static_cast<double>(state.activeCriterion)));
    state.criterionTan2 = stored(static_cast<double>(tangent) * tangent);
    console.clear();
  }

  MemoryTerminal terminal;
  Console console{terminal};
  std::unique_ptr<ProgramState> owned = std::make_unique<ProgramState>();
  ProgramState& state = *owned;
};

TEST_F(RunCellTest, ImpossibleCellChangesNeitherTheCellNorTheCounters) {
  setCellLoop(state, true, 4);
  state.testsRemaining = 3;
  state.inputCell = CellParameters{7, 8, 9, 90, 90, 90};
  state.workCell = CellParameters{10, 10, 10, 120, 120, 120};  // the angles cannot close
  terminal.queueKey("x");

  EXPECT_FALSE(runCell(state, console));
  EXPECT_EQ(state.inputCell.a, 7);
  EXPECT_EQ(state.inputCell.b, 8);
  EXPECT_EQ(state.inputCell.c, 9);
  EXPECT_EQ(state.inputCell.alpha, 90);
  EXPECT_EQ(state.loopIndex, 16);
  EXPECT_EQ(state.testsRemaining, 3);
  EXPECT_EQ(terminal.pendingInput(), 0u) << "one key is taken";

  ASSERT_EQ(terminal.waits().size(), 1u);
  const Screen& wait = terminal.waits().front();
  expectText(wait, 24, 1, "IMPOSSIBLE CELL ! (VOLUME IMAGINARY)", 20);
  expectText(wait, 24, 40, "Type any character to continue:", 4);
  // Then the status header with the current settings.
  const Screen& after = console.screen();
  expectText(after, 15, 20, "2-Axis Criterium  : 1.00 Degree", 2);
  expectText(after, 17, 20, "Experimental Error: 0.10 Degree", 2);
  EXPECT_EQ(after.trimmedRow(19), "                   SUPER Cell Loop   :56,   DET= 4");
}

TEST_F(RunCellTest, OneMatrixLoopLeavesTheDeterminantClass) {
  state.determinantClass = 3;
  state.workCell = CellParameters{10, 10, 10, 90, 90, 90};
  EXPECT_TRUE(runCell(state, console));
  EXPECT_EQ(state.determinantClass, 3);
  EXPECT_EQ(state.loopIndex, 16);
  EXPECT_TRUE(terminal.waits().empty()) << "no prompt after the only matrix";
  EXPECT_EQ(console.screen().trimmedRow(5), kCubicP);
}

TEST_F(RunCellTest, DeterminantClassFollowsThePositionInTheLoop) {
  struct Case {
    bool super;
    int16_t limit;
    int matrices;
  };
  const Case cases[] = {{true, 2, 8}, {true, 3, 21}, {false, 4, 56}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.super ? "super " : "sub ") + std::to_string(c.limit));
    MemoryTerminal keys;
    Console loopConsole(keys);
    setCellLoop(state, c.super, c.limit);
    state.workCell = CellParameters{10, 10, 10, 90, 90, 90};
    keys.queueKeys(std::string(static_cast<size_t>(c.matrices - 1), 'y'));
    ASSERT_TRUE(runCell(state, loopConsole));
    ASSERT_EQ(keys.waits().size(), static_cast<size_t>(c.matrices - 1));
    const std::string label = c.super ? "SUPER" : "SUB  ";
    for (int p = 1; p < c.matrices; ++p) {
      EXPECT_EQ(keys.waits()[static_cast<size_t>(p - 1)].trimmedRow(6),
                storedMatrixLine(label, state.loopBase, p));
    }
    EXPECT_EQ(state.determinantClass, classOfPosition(c.matrices));
    EXPECT_EQ(state.loopIndex, state.loopBase + 1) << "ready for the next cell";
  }
}

TEST(ImpossibleCell, DataEntryReturnsToTheMenuWithThePreviousCell) {
  ProgramRun run;
  run.queue({key(" "), key("D"), line("5"), line("5"), line("5"), line("120"), line("120"),
             line("120"), line(""), key("z"), key("D")});
  EXPECT_EQ(run.run(), 0);
  const std::vector<size_t> impossible = waitsWith(run.waits(), "Type any character to continue:");
  ASSERT_EQ(impossible.size(), 1u);
  const Screen& menu = run.waits()[impossible[0] + 1];
  EXPECT_EQ(menu.rowText(24).substr(0, kMenuLine.size()), kMenuLine);
  expectText(menu, 15, 20, "2-Axis Criterium  : 1.00 Degree", 2);
  // The next D offers the last accepted cell, edge 10, not the impossible one.
  const Screen& entry = run.waits().back();
  EXPECT_NE(entry.rowText(7).find("[ 10.000]"), std::string::npos) << entry.trimmedRow(7);
}

TEST(DebugMode, PausesWithTheAxesTableBeforeTheClassification) {
  ProgramRun run;
  run.queue({key("C"), line("-1"), line(""), key(" ")});
  run.queueLines("", 30);  // the reduction trace pauses and the debug pause
  run.queue(key("Q"));
  EXPECT_EQ(run.run(), 0);
  const std::vector<size_t> pauses =
      waitsWith(run.waits(), "Hit RETURN to CONTINUE (Debug Mode) ? ");
  ASSERT_EQ(pauses.size(), 1u) << "one pass for the metrical cubic cell";
  const Screen& pause = run.waits()[pauses[0]];
  EXPECT_EQ(pause.trimmedRow(1).substr(0, 47), "======  Based on 2-Fold Axes of Reduced Lattice");
  const int row = rowWith(pause, "Hit RETURN");
  expectText(pause, row, 1, "Hit RETURN to CONTINUE (Debug Mode) ? ", 4);
  EXPECT_EQ(row, 13) << "three heading rows and nine axes above the prompt";
  // The reduction was traced step by step before it.
  const std::vector<size_t> traces = waitsWith(run.waits(), " Continue? ");
  ASSERT_FALSE(traces.empty());
  EXPECT_LT(traces.back(), pauses[0]);
  // The result follows the pause.
  ASSERT_GT(run.waits().size(), pauses[0] + 1);
  EXPECT_EQ(run.waits()[pauses[0] + 1].trimmedRow(5), kCubicP);
}

using Row = std::array<int, 3>;

// The direct rows of the axes in use, as the debug pause lists them (rows 4 to the prompt),
// each with the sign that makes its first non-zero index positive. Checks on the way that
// the axes come in the order of the classification: most perpendicular partners (column N)
// first, ties in order of increasing row length (column D).
std::set<Row> axesAtPause(const Screen& pause) {
  std::set<Row> rows;
  const int prompt = rowWith(pause, "Hit RETURN");
  int lastCount = 99;
  double lastLength = 0;
  for (int r = 4; r < prompt; ++r) {
    std::istringstream fields(pause.rowText(r));
    int number = 0, count = 0;
    double length = 0;
    Row row{};
    fields >> number >> length >> count >> row[0] >> row[1] >> row[2];
    if (!fields) {
      ADD_FAILURE() << "not an axis: " << pause.trimmedRow(r);
      continue;
    }
    EXPECT_TRUE(count < lastCount || (count == lastCount && length >= lastLength))
        << "out of order: " << pause.trimmedRow(r);
    lastCount = count;
    lastLength = length;
    const int first = row[0] != 0 ? row[0] : row[1] != 0 ? row[1] : row[2];
    if (first < 0) {
      for (int& index : row) index = -index;
    }
    rows.insert(row);
  }
  return rows;
}

// A cell just off cubic: the cubic result is pseudo-symmetric (its four face-diagonal axes
// through c deviate), so the passes go on, each after a pause of its own.
TEST(DebugMode, EachPassPausesAndDropsAxes) {
  ProgramRun run;
  run.queue({key("C"), line("-1"), line(""), key("D"), line("10"), line("10"), line("10.05"),
             line("90"), line("90"), line("90"), line("P")});
  run.queueLines("", 40);  // trace pauses, debug pauses and the answer to CONTINUE(Y/N)
  run.queue(key("Q"));
  EXPECT_EQ(run.run(), 0);
  const std::vector<Screen>& waits = run.waits();
  const std::vector<size_t> pauses = waitsWith(waits, "Hit RETURN to CONTINUE (Debug Mode) ? ");
  ASSERT_EQ(pauses.size(), 3u);

  const std::set<Row> tetragonal = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  EXPECT_EQ(axesAtPause(waits[pauses[0]]).size(), 9u);
  // Second pass: the worst axis goes (9 to 8); the even count is cut to 7 by dropping the
  // axis left perpendicular to exactly one other, the partner of the one just dropped.
  std::set<Row> second = axesAtPause(waits[pauses[1]]);
  ASSERT_EQ(second.size(), 7u);
  for (const Row& row : tetragonal) EXPECT_EQ(second.erase(row), 1u);
  const std::set<Row> pairA = {{0, 1, 1}, {0, 1, -1}}, pairB = {{1, 0, 1}, {1, 0, -1}};
  EXPECT_TRUE(second == pairA || second == pairB) << "a perpendicular pair of diagonals remains";
  // Third pass: one more axis goes (7 to 6, cut to 5): the tetragonal set.
  EXPECT_EQ(axesAtPause(waits[pauses[2]]), tetragonal);

  // Each result comes right after a pause: the pseudo cubic one, then the tetragonal one.
  std::vector<size_t> results;
  for (size_t k = 0; k < waits.size(); ++k) {
    if (waits[k].rowText(5).rfind("Convent Cell", 0) == 0) results.push_back(k);
  }
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], pauses[0] + 1);
  EXPECT_EQ(waits[results[0]].rowText(5).substr(14, 2), "cP");
  EXPECT_EQ(waits[results[0]].trimmedRow(8).substr(65), "pseudo");
  EXPECT_EQ(results[1], pauses[2] + 1);
  EXPECT_EQ(waits[results[1]].rowText(5).substr(14, 2), "tP");
  EXPECT_EQ(waits[results[1]].trimmedRow(8).substr(65), "metrically");
}

TEST(FullTestRun, AllFiftyTwoSetsJudgedWithoutAPrompt) {
  struct Case {
    const char* testNumber;
    const char* storedMatrixLine;  // the start of row 6 of the last result
    const char* testVerdict;       // of the last result: the identity gives the expected cell
  };
  const Case cases[] = {{"0", "", "  O.K."},
                        {"", "", "  O.K."},
                        {"-1", "SUPER TRANSF:56", "      "},
                        {"-2", "SUB   TRANSF:56", "      "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("test number \"") + c.testNumber + "\"");
    ProgramRun run;
    run.queue({key("T"), line(c.testNumber)});
    EXPECT_EQ(run.run(), 0);
    // The T key, the test number, then the menu after the last set: nothing in between.
    ASSERT_EQ(run.waits().size(), 3u);
    const Screen& choice = run.waits()[1];
    expectText(choice, 15, 20, "2-Axis Criterium  : 2.00 Degree", 2);
    expectText(choice, 17, 20, "Experimental Error: 0.05 Degree", 2);
    const Screen& last = run.waits()[2];
    EXPECT_EQ(last.rowText(1).substr(77, 3), " 52") << "every set judged O.K.";
    EXPECT_EQ(last.rowText(1).substr(0, 11), "TEST: 52 - ");
    EXPECT_EQ(last.rowText(5).substr(71, 6), c.testVerdict);
    EXPECT_EQ(last.rowText(6).substr(0, std::string(c.storedMatrixLine).size()),
              c.storedMatrixLine);
    EXPECT_EQ(last.rowText(24).substr(0, kMenuLine.size()), kMenuLine);
  }
}

TEST(FullTestRun, TestOptionZeroSetsTheTestRunState) {
  MemoryTerminal terminal;
  Console console(terminal);
  auto state = std::make_unique<ProgramState>();
  startUp(*state, console, "");
  loadTables(*state, console);
  lookUpLatticeSymbol(*state);
  terminal.queueKey("T");
  terminal.queueLine("0");
  optionMenu(*state, console);
  EXPECT_EQ(state->testsRemaining, 52);
  EXPECT_EQ(state->testNumber, 1);
  EXPECT_EQ(state->activeCriterion, 2.0f);
  EXPECT_EQ(state->activeError, 0.05f);
  EXPECT_EQ(state->loopBase + 1, state->loopLast) << "the identity only";
  EXPECT_EQ(state->loopLast, 16);
}

// A cell so skewed that the reduction needs far more than 2000 steps: c = 1000 a with c
// leaning 60 degrees towards both a and b.
TEST(ReductionGuard, EndsTheProgramWithItsOwnStatus) {
  ProgramRun run;
  run.directory.write("skew.dat", "1,1,1000,60,60,90,\"P\"\n");
  run.queue({key("Q")});
  EXPECT_EQ(run.run("skew.dat"), kGuardExitStatus);
  EXPECT_TRUE(run.errors.str().empty());
  EXPECT_TRUE(run.waits().empty());
  EXPECT_EQ(run.terminal.pendingInput(), 1u);
  ASSERT_TRUE(run.terminal.finished());
  const Screen& screen = run.terminal.finalScreen();
  const int row = rowWith(screen, "Infinite loop");
  ASSERT_GT(row, 0);
  EXPECT_EQ(screen.trimmedRow(row), "Infinite loop in Krivy & Gruber algorithm! (should not happen)");
  EXPECT_EQ(screen.trimmedRow(row + 1), "Please report this problem case to the author");
}

TEST(ReductionGuard, ClosesTheListingOnTheWayOut) {
  ProgramRun run;
  // The listing on, one ordinary run, then a cell stretched by the user matrix to c = 1500.
  run.queue({key("L"), key(" "), key("D"), line("1"), line("1"), line("150"), line("60"),
             line("60"), line("90"), line("X"), line("1,0,0"), line("0,1,0"), line("0,0,10")});
  EXPECT_EQ(run.run(), kGuardExitStatus);
  EXPECT_TRUE(run.terminal.finished());
  EXPECT_EQ(run.terminal.pendingInput(), 0u);
  EXPECT_GT(rowWith(run.terminal.finalScreen(), "Please report this problem case to the author"), 0);
  const std::string listing = run.directory.read("DURNIX.LIS");
  EXPECT_NE(listing.find("10.000"), std::string::npos) << "the first result is in the listing";
  ASSERT_GE(listing.size(), 2u);
  EXPECT_EQ(listing.substr(listing.size() - 2), "\r\n");
}

}  // namespace
}  // namespace durnix
