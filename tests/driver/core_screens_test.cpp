// The console program's side of the analysis core: its copies of the tables and the loading
// of the test sets, the settings it hands the core, and what it shows of the core's record
// (the impossible cell, the reduction trace, the guard, the progress bar, the debug passes,
// the results with the O.K. check, the notes and the prompts).
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "console/console.h"
#include "console/memory_terminal.h"
#include "console/program_exit.h"
#include "driver/program.h"
#include "driver/run_loop.h"
#include "driver/startup.h"
#include "frontend/program_tables.h"
#include "pictures/number_format.h"
#include "state/program_state.h"
#include "support/scratch_directory.h"
#include "support/values.h"
#include "tables/matrix_table.h"
#include "tables/test_data.h"

namespace durnix {
namespace {

using test_support::cellOf;

const std::string kImpossible = "IMPOSSIBLE CELL ! (VOLUME IMAGINARY)";
const std::string kGuardLine1 = "Infinite loop in Krivy & Gruber algorithm! (should not happen)";
const std::string kGuardLine2 = "Please report this problem case to the author";

// The first row (1..25) that contains `text`, or 0.
int rowWith(const Screen& screen, const std::string& text) {
  for (int r = 1; r <= Screen::kRows; ++r) {
    if (screen.rowText(r).find(text) != std::string::npos) return r;
  }
  return 0;
}

// The lattice symbol of the conventional cell in a result table ("cP", "mC", ...).
std::string resultSymbol(const Screen& screen) { return screen.rowText(5).substr(14, 2); }

// The number of axes a result screen shows: the axis numbers of the table's column heading
// on row 14, none when row 12 says there are none.
int shownAxisCount(const Screen& screen) {
  const std::string heading = screen.trimmedRow(14);
  const std::string columns = "Nr    D    N   Direct Reciprocal Dot Delta ";
  if (heading.rfind(columns, 0) != 0) return 0;
  return static_cast<int>((heading.size() - columns.size()) / 4);
}

bool rowHas(const Screen& screen, int row, const std::string& text) {
  return screen.rowText(row).find(text) != std::string::npos;
}

bool isDebugPause(const Screen& screen) {
  return screen.rowText(1).starts_with("======  Based on 2-Fold Axes");
}

bool isTracePause(const Screen& screen) {
  return screen.rowText(screen.row()).starts_with(" Continue?");
}

using Row = std::array<int, 3>;

// The direct rows of the axes table that the debug pause shows from row 1.
std::vector<Row> debugAxes(const Screen& screen) {
  std::vector<Row> rows;
  for (int r = 4; r <= 24; ++r) {
    const std::string text = screen.rowText(r);
    if (text[0] < '1' || text[0] > '9') continue;
    rows.push_back({std::stoi(text.substr(12, 3)), std::stoi(text.substr(15, 3)),
                    std::stoi(text.substr(18, 3))});
  }
  return rows;
}

// The console program as the run loop has it after start-up, on an in-memory terminal with
// a cleared screen, the criteria of its defaults and lattice P.
struct ProgramSession {
  ProgramSession() {
    startUp(*state, console, "");
    loadTables(*state, console);
    lookUpLatticeSymbol(*state);
    setCriteria(1, 0.1);
    console.setColour(7);
    console.clear();
  }
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  void setCriteria(double criterion, double error) {
    state->activeCriterion = stored(criterion);
    state->activeError = stored(error);
  }

  // The core's analysis of a cell through the stored matrix in hand, with the settings the
  // program's state gives it; the cell becomes the program's current cell.
  CellAnalysis analyseCell(const CellParameters& cell, Centring centring) {
    state->workCell = cell;
    state->latticeIndex = static_cast<int16_t>(centring);
    state->latticeText = std::string(centringLetter(centring));
    return analyseStoredMatrix({cell, centring, state->userMatrix}, runSettings(*state),
                               state->loopIndex, state->carry);
  }

  void show(const CellAnalysis& analysis) { showCellAnalysis(*state, console, analysis); }

  MemoryTerminal terminal;
  Console console{terminal};
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
};

class CoreScreens : public ::testing::Test, protected ProgramSession {};

// ---------------------------------------------------------------------------------------
// The program's tables and test sets

TEST(ProgramTables, LoadingShowsBlinkingRedLoadingDataOnRow24) {
  MemoryTerminal terminal;
  Console console(terminal);
  auto state = std::make_unique<ProgramState>();
  loadTables(*state, console);
  const Screen& screen = console.screen();
  EXPECT_EQ(screen.trimmedRow(24), "LOADING DATA");
  for (int col = 1; col <= 12; ++col) EXPECT_EQ(screen.cell(24, col).colour, 20) << col;
  EXPECT_EQ(screen.row(), 24) << "no line feed";
  EXPECT_EQ(screen.column(), 13);
  for (int r = 1; r <= 25; ++r) {
    if (r != 24) {
      EXPECT_EQ(screen.trimmedRow(r), "") << "row " << r;
    }
  }
}

TEST(ProgramTables, TheCarryOverStartsFromTheTableRowsAndEmptyAxes) {
  MemoryTerminal terminal;
  Console console(terminal);
  auto state = std::make_unique<ProgramState>();
  state->carry.rows[1] = LatticeRow{9, 9, 9};
  state->carry.axisMatrix = TransformMatrix::identity();
  loadTables(*state, console);
  EXPECT_EQ(state->carry.rows, tableLatticeRows());
  EXPECT_EQ(state->carry.axisMatrix, Matrix3{}) << "no conventional axes before the first pass";
}

TEST(ProgramTables, LatticeLetterOfTheCentring) {
  auto state = std::make_unique<ProgramState>();
  const std::string upper = "PIRFABCX";
  for (int16_t k = 1; k <= 8; ++k) {
    state->latticeIndex = k;
    EXPECT_EQ(latticeLetter(*state), std::string(1, upper[static_cast<size_t>(k - 1)]));
  }
}

TEST(ProgramTables, LatticeSymbolLookup) {
  MemoryTerminal terminal;
  Console console(terminal);
  auto state = std::make_unique<ProgramState>();
  loadTables(*state, console);
  struct Case {
    const char* text;
    int index;
  } cases[] = {
      {"P", 1}, {"I", 2},  {"R", 3}, {"F", 4},  {"A", 5},  {"B", 6},  {"C", 7}, {"X", 8},
      {"p", 1}, {"i", 2},  {"r", 3}, {"f", 4},  {"a", 5},  {"b", 6},  {"c", 7}, {"x", 8},
      {"Q", 1}, {"PP", 1}, {"", 1},  {"CC", 1}, {" C", 1}, {"C ", 1}, {"1", 1},
  };
  for (const Case& c : cases) {
    state->latticeText = c.text;
    state->latticeIndex = 5;  // whatever was there before
    lookUpLatticeSymbol(*state);
    EXPECT_EQ(state->latticeIndex, c.index) << '"' << c.text << '"';
  }
}

class TestSets : public ::testing::Test {
 protected:
  void SetUp() override {
    loadTables(*state_, console_);
    state_->testCount = kTestCount;
  }

  // Loads one test set outside a full test run.
  void load(int number) {
    state_->testsRemaining = 0;
    state_->testNumber = static_cast<int16_t>(number);
    readTestSet(*state_);
  }

  MemoryTerminal terminal_;
  Console console_{terminal_};
  std::unique_ptr<ProgramState> state_ = std::make_unique<ProgramState>();
};

bool sameCell(const CellParameters& x, const CellParameters& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.alpha == y.alpha && x.beta == y.beta &&
         x.gamma == y.gamma;
}

TEST_F(TestSets, ReadsOneSetIntoTheWorkCellAndTheExpectations) {
  state_->inputCell = CellParameters{1, 2, 3, 90, 90, 90};
  state_->latticeText = "F";
  load(6);
  EXPECT_EQ(state_->testNumber, 6);
  EXPECT_EQ(state_->testLabel.substr(0, 4), "6 - ");
  EXPECT_TRUE(
      sameCell(state_->workCell, CellParameters{11.432f, 6.603f, 10.259f, 90, 111.88f, 90}));
  EXPECT_EQ(state_->latticeIndex, 7);
  EXPECT_TRUE(
      sameCell(state_->expectedCell, CellParameters{6.601f, 6.603f, 28.560f, 90, 89.93f, 120.01f}));
  EXPECT_EQ(state_->expectedSystemLetter, "h");
  EXPECT_EQ(state_->expectedLatticeIndex, 3);
  // The set goes to the work cell only; the input cell and the symbol text stay.
  EXPECT_TRUE(sameCell(state_->inputCell, CellParameters{1, 2, 3, 90, 90, 90}));
  EXPECT_EQ(state_->latticeText, "F");
}

TEST_F(TestSets, LabelsStartWithTheirNumberAndArePaddedTo64) {
  for (int n = 1; n <= kTestCount; ++n) {
    load(n);
    SCOPED_TRACE("test " + std::to_string(n));
    EXPECT_EQ(state_->testLabel.size(), 64u);
    EXPECT_EQ(state_->testLabel.rfind(std::to_string(n) + " - ", 0), 0u) << state_->testLabel;
    const std::string label = testRecord(n).label;
    EXPECT_EQ(state_->testLabel.substr(0, label.size()), label);
    EXPECT_EQ(state_->testLabel.substr(label.size()), std::string(64 - label.size(), ' '));
    EXPECT_EQ(paddedTestLabel(testRecord(n)), state_->testLabel);
  }
}

TEST_F(TestSets, ExpectedCentringFollowsTheExpectedIndex) {
  for (int n = 1; n <= kTestCount; ++n) {
    load(n);
    SCOPED_TRACE("test " + std::to_string(n));
    ASSERT_GE(state_->expectedLatticeIndex, 1);
    ASSERT_LE(state_->expectedLatticeIndex, 8);
    EXPECT_EQ(state_->expectedLatticeIndex, testRecord(n).expectedLatticeIndex);
    EXPECT_EQ(state_->latticeIndex, testRecord(n).latticeIndex);
    EXPECT_EQ(state_->expectedSystemLetter, testRecord(n).systemLetter);
  }
}

TEST_F(TestSets, AFullRunTakesTheSetsInOrderWhateverTheTestNumberWas) {
  for (int before : {0, 7, 52}) {
    SCOPED_TRACE("testNumber before the run " + std::to_string(before));
    state_->testNumber = static_cast<int16_t>(before);
    for (int16_t remaining = kTestCount; remaining > 0; --remaining) {
      state_->testsRemaining = remaining;
      readTestSet(*state_);
      const int expected = kTestCount - remaining + 1;
      ASSERT_EQ(state_->testNumber, expected);
      EXPECT_EQ(state_->testLabel, paddedTestLabel(testRecord(expected)));
      EXPECT_TRUE(sameCell(state_->workCell, cellFromText(testRecord(expected).cell)));
    }
  }
}

// ---------------------------------------------------------------------------------------
// The settings handed to the core

TEST_F(CoreScreens, SettingsFollowTheCriteriaTheListingAndDebugMode) {
  struct Case {
    int16_t hardCopy, debugMode;
    bool sorted, recorded;
  } cases[] = {
      {-1, 0, false, false},
      {0, 0, false, false},
      {2, 0, false, false},
      {1, 0, true, false},
      {-1, 1, false, true},
      {1, 1, true, true},
      // Only 1 is debug mode.
      {0, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "hardCopy " << c.hardCopy << ", debugMode " << c.debugMode);
    state->hardCopy = c.hardCopy;
    state->debugMode = c.debugMode;
    setCriteria(2.5, 0.25);
    const Settings settings = runSettings(*state);
    EXPECT_EQ(settings.axisCriterion, 2.5f);
    EXPECT_EQ(settings.experimentalError, 0.25f);
    EXPECT_EQ(settings.sortRowsByLength, c.sorted);
    EXPECT_EQ(settings.recordSteps, c.recorded);
    EXPECT_EQ(settings.loop, CellLoop::none) << "the run loop hands the core one matrix a call";
  }
}

// Without an open listing the lattice rows keep the order of the table; with one they are
// sorted by length and the order stays for the next cell.
TEST_F(CoreScreens, OnlyAnOpenListingSortsTheLatticeRows) {
  for (const int16_t hardCopy : {int16_t{-1}, int16_t{0}, int16_t{2}, int16_t{1}}) {
    SCOPED_TRACE(::testing::Message() << "hardCopy " << hardCopy);
    ProgramSession session;
    session.state->hardCopy = hardCopy;
    const CellAnalysis analysis = session.analyseCell(cellOf(5, 6, 7, 90, 90, 90), Centring::P);
    session.show(analysis);
    if (hardCopy == 1) {
      EXPECT_NE(session.state->carry.rows, tableLatticeRows());
      EXPECT_EQ(session.state->carry.rows[3], (LatticeRow{0, 0, 1}));
    } else {
      EXPECT_EQ(session.state->carry.rows, tableLatticeRows());
    }
    EXPECT_EQ(session.state->carry.rows, analysis.carry.rows);
  }
}

// ---------------------------------------------------------------------------------------
// The impossible cell

TEST_F(CoreScreens, ImpossibleCellShowsTheMessageAndWaitsForAKey) {
  struct Case {
    const char* name;
    CellParameters cell;
  } cases[] = {
      {"all angles 120", cellOf(10, 10, 10, 120, 120, 120)},
      {"all angles 120, unequal edges", cellOf(3, 7, 11, 120, 120, 120)},
      {"flat cell 60/30/90", cellOf(10, 10, 10, 60, 30, 90)},
      {"alpha 0.01", cellOf(10, 10, 10, 0.01, 90, 90)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramSession session;
    session.state->workCell = c.cell;
    session.terminal.queueKey("z");
    EXPECT_FALSE(runCell(*session.state, session.console));
    ASSERT_EQ(session.terminal.waits().size(), 1u);
    const Screen& screen = session.terminal.waits()[0];
    EXPECT_EQ(screen.trimmedRow(24), kImpossible + "   Type any character to continue:");
    const int length = static_cast<int>(kImpossible.size());
    for (int column = 1; column <= length; ++column) {
      EXPECT_EQ(screen.cell(24, column).colour, 20) << "column " << column;
    }
    EXPECT_EQ(screen.cell(24, 40).colour, 4);
    EXPECT_EQ(screen.row(), 24);
    EXPECT_EQ(screen.column(), 71);
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(screen.trimmedRow(row), "") << "row " << row;
  }
}

// ---------------------------------------------------------------------------------------
// The reduction trace of debug mode

// Debug mode on, every pause answered with an empty line: the trace pauses, which come
// first, one for each recorded step.
std::vector<Screen> tracePauses(ProgramSession& session, const CellParameters& cell,
                                Centring centring) {
  session.state->debugMode = 1;
  for (int k = 0; k < 400; ++k) session.terminal.queueLine("");
  const CellAnalysis analysis = session.analyseCell(cell, centring);
  EXPECT_FALSE(analysis.steps.empty()) << "debug mode records the steps";
  session.show(analysis);
  std::vector<Screen> pauses;
  for (const Screen& screen : session.terminal.waits()) {
    if (!isTracePause(screen)) break;
    pauses.push_back(screen);
  }
  EXPECT_EQ(pauses.size(), analysis.steps.size());
  return pauses;
}

// The step number shown at a pause: in the first print zone, four rows above the prompt.
int stepShown(const Screen& screen) {
  return std::stoi(screen.rowText(screen.row() - 4).substr(0, 14));
}

using ReductionTrace = CoreScreens;

TEST_F(ReductionTrace, ShowsParametersAndTransformBeforeEachTest) {
  const std::vector<Screen> pauses =
      tracePauses(*this, cellOf(10, 10, 10, 90, 90, 90), Centring::P);
  ASSERT_EQ(pauses.size(), 8u);
  const Screen& first = pauses.front();
  auto zone = [](std::string item) { return item.append(14 - item.size(), ' '); };
  const std::string expected = zone(" 1 ") + " 10000 10000 10000     0     0     0\n" +
                               zone(" 1 ") + zone(" 0 ") + " 0\n" +  //
                               zone(" 0 ") + zone(" 1 ") + " 0\n" +  //
                               zone(" 0 ") + zone(" 0 ") + " 1\n" +  //
                               " Continue?\n";
  std::string shown;
  for (int row = 1; row <= 5; ++row) shown += first.trimmedRow(row) + "\n";
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(first.cell(1, 2).colour, 15);
  EXPECT_EQ(first.cell(1, 49).colour, 15);
  EXPECT_EQ(first.cell(4, 29).colour, 15);
  EXPECT_EQ(first.cell(5, 2).colour, 4);
  EXPECT_EQ(first.row(), 5);
  EXPECT_EQ(first.column(), 12);

  // Steps 1 to 8 are each shown once, step 4 after 3 as the product is 0; the matrix of
  // step 4 appears from the trace of step 5 on.
  std::vector<int> shownSteps;
  for (const Screen& pause : pauses) shownSteps.push_back(stepShown(pause));
  EXPECT_EQ(shownSteps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  const Screen& fifth = pauses[4];
  EXPECT_EQ(fifth.trimmedRow(fifth.row() - 2), zone(" 0 ") + zone("-1 ") + " 0");
  // Eight trace pauses and the one pause of the metrical cubic pass.
  EXPECT_EQ(terminal.pendingInput(), 400u - 9u);
}

TEST_F(ReductionTrace, ShowsNegativeAndWideParameters) {
  // Cubic I: the parameters turn negative. A cell of edge 110 gives A = 1210000, too wide
  // for "######", shown with the percent sign.
  bool negativeShown = false;
  for (const Screen& screen : tracePauses(*this, cellOf(10, 10, 10, 90, 90, 90), Centring::I)) {
    if (screen.rowText(screen.row() - 4).substr(14, 36) == "  7500  7500  7500 -5000 -5000 -5000") {
      negativeShown = true;
    }
  }
  EXPECT_TRUE(negativeShown);

  ProgramSession wide;
  const std::vector<Screen> pauses =
      tracePauses(wide, cellOf(110, 110, 110, 90, 90, 90), Centring::P);
  ASSERT_FALSE(pauses.empty());
  const Screen& first = pauses.front();
  EXPECT_EQ(first.trimmedRow(first.row() - 4).substr(14, 10), "%1210000 %");
}

// ---------------------------------------------------------------------------------------
// The reduction guard and the overflow

TEST_F(CoreScreens, GuardShowsItsMessageAtTheCursorAndEndsWithStatus3) {
  const CellAnalysis analysis = analyseCell(cellOf(1, 1, 1000, 60, 60, 90), Centring::P);
  ASSERT_EQ(analysis.stop, Stop::reductionGuard);
  console.moveTo(5, 10);
  console.setColour(14);
  try {
    show(analysis);
    FAIL() << "the guard did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kGuardExitStatus);
    EXPECT_EQ(end.status, 3);
  }
  EXPECT_TRUE(terminal.waits().empty());
  const Screen& screen = console.screen();
  EXPECT_EQ(screen.trimmedRow(5), "         " + kGuardLine1);
  EXPECT_EQ(screen.trimmedRow(6), kGuardLine2);
  EXPECT_EQ(screen.cell(5, 10).colour, 14);
  EXPECT_EQ(screen.cell(6, 1).colour, 14);
  EXPECT_EQ(screen.row(), 7);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.trimmedRow(24), "") << "no progress bar: the reduction did not end";
}

// The guard may stop the descent: the results before it are shown, each with its prompt,
// and then the message ends the program.
TEST_F(CoreScreens, GuardInTheDescentShowsTheResultsBeforeIt) {
  setCriteria(0.1, 0.01);
  const CellAnalysis analysis = analyseCell(cellOf(1, 1, 997.25, 60, 60, 90), Centring::P);
  ASSERT_EQ(analysis.stop, Stop::reductionGuard);
  ASSERT_TRUE(analysis.reduced);
  ASSERT_EQ(analysis.results.size(), 3u);
  for (int k = 0; k < 3; ++k) terminal.queueKey("y");
  try {
    show(analysis);
    FAIL() << "the guard did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kGuardExitStatus);
  }
  ASSERT_EQ(terminal.waits().size(), 3u) << "one prompt after each pseudo-symmetric result";
  for (const Screen& asked : terminal.waits()) {
    EXPECT_EQ(asked.rowText(5).substr(0, 12), "Convent Cell");
    EXPECT_TRUE(asked.trimmedRow(24).ends_with("CONTINUE(Y/N):[Y]?"));
  }
  const Screen& screen = console.screen();
  const int row = rowWith(screen, kGuardLine1);
  ASSERT_GT(row, 0);
  EXPECT_EQ(rowWith(screen, kGuardLine2), row + 1);
}

TEST(CoreScreensProgram, DataFileThatStopsTheGuardEndsWithStatus3) {
  test_support::ScratchDirectory directory;
  directory.write("needle.dat", "100000,0.01,0.013,89.9,90.1,89.7,\"P\"\n");
  MemoryTerminal terminal;
  terminal.queueKey("Q");
  std::ostringstream errors;
  EXPECT_EQ(runProgram("needle.dat", terminal, directory.path(), errors), 3);
  EXPECT_EQ(errors.str(),
            "durnix: the reduction did not end (more than 2000 steps): "
            "Infinite loop in Krivy & Gruber algorithm!\n");
  EXPECT_TRUE(terminal.waits().empty()) << "the data file runs before any key";
  EXPECT_EQ(terminal.pendingInput(), 1u);
  ASSERT_TRUE(terminal.finished());
  const Screen& screen = terminal.finalScreen();
  const int row = rowWith(screen, kGuardLine1);
  ASSERT_GT(row, 0);
  EXPECT_EQ(screen.trimmedRow(row), kGuardLine1);
  EXPECT_EQ(screen.trimmedRow(row + 1), kGuardLine2);
}

TEST_F(CoreScreens, OverflowInTheReductionIsFatalError6) {
  const CellAnalysis analysis = analyseCell(cellOf(1e20, 1e20, 1e20, 90, 90, 90), Centring::P);
  ASSERT_EQ(analysis.stop, Stop::arithmeticOverflow);
  try {
    show(analysis);
    FAIL() << "no fatal error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), 6);
    EXPECT_EQ(std::string(error.what()), "overflow in the cell reduction");
  }
}

TEST(CoreScreensProgram, DataFileTooLargeForTheReductionEndsWithError6) {
  test_support::ScratchDirectory directory;
  directory.write("huge.dat", "1e20,1e20,1e20,90,90,90,\"P\"\n");
  MemoryTerminal terminal;
  std::ostringstream errors;
  EXPECT_EQ(runProgram("huge.dat", terminal, directory.path(), errors), kFatalExitStatus);
  EXPECT_EQ(errors.str(), "durnix: error 6: overflow in the cell reduction\n");
}

// ---------------------------------------------------------------------------------------
// The progress bar

// The analysis without its results (and with the reason a missing result would give taken
// away): what the program shows before the first result.
TEST_F(CoreScreens, ProgressBarOfThirtySevenMarksOnRowTwentyFour) {
  CellAnalysis analysis = analyseCell(cellOf(10, 10, 10, 90, 90, 90), Centring::P);
  ASSERT_TRUE(analysis.reduced);
  analysis.results.clear();
  analysis.passes.clear();
  analysis.stop = Stop::none;
  show(analysis);
  const Screen& screen = console.screen();
  EXPECT_EQ(screen.rowText(24), std::string(19, ' ') + std::string(37, '>') + std::string(24, ' '));
  for (int column = 20; column <= 56; ++column) {
    EXPECT_EQ(screen.cell(24, column).colour, 9) << "column " << column;
  }
  // No line break after the bar, and the colour stays light blue.
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 57);
  EXPECT_EQ(screen.colour(), 9);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(screen.trimmedRow(row), "") << "row " << row;
}

// ---------------------------------------------------------------------------------------
// The classification passes in debug mode

class DebugPasses : public CoreScreens {
 protected:
  // Debug mode on; the reduction trace is answered first, then `inputs` in order. Returns the
  // waits after the trace.
  std::vector<Screen> showPasses(const CellParameters& cell, double criterion, double error,
                                 const std::vector<const char*>& inputs) {
    setCriteria(criterion, error);
    state->debugMode = 1;
    analysis = analyseCell(cell, Centring::P);
    for (size_t k = 0; k < analysis.steps.size(); ++k) terminal.queueLine("");
    for (const char* input : inputs) terminal.queueLine(input);
    show(analysis);
    const std::vector<Screen>& waits = terminal.waits();
    EXPECT_GE(waits.size(), analysis.steps.size());
    for (size_t k = 0; k < analysis.steps.size() && k < waits.size(); ++k) {
      EXPECT_TRUE(isTracePause(waits[k])) << "wait " << k;
    }
    return {waits.begin() + static_cast<std::ptrdiff_t>(analysis.steps.size()), waits.end()};
  }

  CellAnalysis analysis;
};

// Twelve axes accepted (criterion 25.645), cut to the nine best: one pass, cubic.
TEST_F(DebugPasses, TwelveAxesAreCutToTheNineBestBeforeTheFirstPass) {
  const std::vector<Screen> waits =
      showPasses(cellOf(10, 10.1, 10.3, 90.6, 91.2, 90.3), 25.645, 2, {""});
  ASSERT_EQ(waits.size(), 1u);
  const Screen& pause = waits[0];
  ASSERT_TRUE(isDebugPause(pause));
  EXPECT_TRUE(rowHas(pause, 1, "Nr=12)"));
  EXPECT_EQ(debugAxes(pause).size(), 9u);
  const Screen& result = console.screen();
  EXPECT_EQ(shownAxisCount(result), 9);
  EXPECT_EQ(resultSymbol(result), "cP");
  EXPECT_TRUE(rowHas(result, 8, "metrically"));
  EXPECT_TRUE(rowHas(result, 9, "cubic"));
  EXPECT_EQ(terminal.pendingInput(), 0u);
}

// Eight axes (criterion 0.52): passes of 7, 5, 3, 2, 1 and 0 axes, the last three with a
// result each: mC and mP pseudo-symmetric, each with its note and prompt, then aP.
TEST_F(DebugPasses, EachPassPausesAndEachPseudoSymmetricResultAsks) {
  const std::vector<Screen> waits = showPasses(cellOf(10, 10.02, 10.05, 90.2, 90.5, 90.1), 0.52,
                                               0.1, {"", "", "", "", "y", "", "y", ""});
  EXPECT_EQ(terminal.pendingInput(), 0u);
  ASSERT_EQ(waits.size(), 8u);

  // First pass: seven axes, without [1 0 0].
  ASSERT_TRUE(isDebugPause(waits[0]));
  const std::vector<Row> first = debugAxes(waits[0]);
  EXPECT_EQ(first.size(), 7u);
  for (const Row& row : first) {
    EXPECT_NE(row, (Row{1, 0, 0}));
    EXPECT_NE(row, (Row{0, 0, 1}));
  }
  // Passes of 5, 3, 2, 1 and 0 axes.
  const std::vector<std::pair<size_t, size_t>> pauses = {{1, 5}, {2, 3}, {3, 2}, {5, 1}, {7, 0}};
  for (const auto& [wait, count] : pauses) {
    SCOPED_TRACE(::testing::Message() << "wait " << wait);
    ASSERT_TRUE(isDebugPause(waits[wait]));
    EXPECT_EQ(debugAxes(waits[wait]).size(), count);
  }
  EXPECT_EQ(debugAxes(waits[3]), (std::vector<Row>{{0, 1, 0}, {1, -1, 0}}));
  EXPECT_EQ(debugAxes(waits[5]), (std::vector<Row>{{0, 1, 0}}));
  // The two monoclinic results, pseudo-symmetric, each with its note and prompt.
  for (const size_t wait : {size_t{4}, size_t{6}}) {
    SCOPED_TRACE(::testing::Message() << "wait " << wait);
    const Screen& asked = waits[wait];
    EXPECT_TRUE(rowHas(asked, 8, "pseudo"));
    EXPECT_TRUE(rowHas(asked, 9, "monoclinic"));
    EXPECT_EQ(asked.trimmedRow(24).substr(0, 37), "Note: Actual crystal system may be: a");
    EXPECT_TRUE(asked.trimmedRow(24).ends_with("CONTINUE(Y/N):[Y]?"));
  }
  EXPECT_EQ(resultSymbol(waits[4]), "mC");
  EXPECT_EQ(resultSymbol(waits[6]), "mP");
  // The last pass: no axes, triclinic, metrical, no prompt.
  const Screen& last = console.screen();
  EXPECT_EQ(resultSymbol(last), "aP");
  EXPECT_TRUE(rowHas(last, 8, "metrically"));
  EXPECT_EQ(last.trimmedRow(24), "");
  EXPECT_EQ(shownAxisCount(last), 0);
  EXPECT_TRUE(rowHas(last, 10, "FOM: 0.00 Deg."));
}

// A metrical first result is the only one: one pause, and nothing more is read.
TEST_F(DebugPasses, MetricalFirstResultEndsThePasses) {
  const std::vector<Screen> waits = showPasses(cellOf(10, 10, 10, 90, 90, 90), 1, 0.1, {"", ""});
  EXPECT_EQ(waits.size(), 1u);
  EXPECT_EQ(terminal.pendingInput(), 1u);
  EXPECT_EQ(resultSymbol(console.screen()), "cP");
  EXPECT_EQ(shownAxisCount(console.screen()), 9);
}

// ---------------------------------------------------------------------------------------
// The results of the descent and the prompts between them

// A cube of edge 10 lengthened to 10.05 along c: a pseudo-symmetric cubic result (0.29
// degrees), then the metrical tetragonal one.
class TetragonalDescent : public CoreScreens {
 protected:
  void SetUp() override {
    analysis = analyseCell(cellOf(10, 10, 10.05, 90, 90, 90), Centring::P);
    ASSERT_EQ(analysis.results.size(), 2u);
  }

  void expectTetragonalResult(const Screen& screen) {
    EXPECT_EQ(resultSymbol(screen), "tP");
    EXPECT_TRUE(rowHas(screen, 8, "metrically"));
    EXPECT_TRUE(rowHas(screen, 9, "tetragonal"));
    EXPECT_EQ(screen.trimmedRow(24), "");
    EXPECT_EQ(shownAxisCount(screen), 5);
    EXPECT_EQ(screen.rowText(5).substr(32, 8), "  10.050");
  }

  CellAnalysis analysis;
};

TEST_F(TetragonalDescent, AnyKeyButNGoesOnToTheMetricalResult) {
  terminal.queueKey("y");
  show(analysis);
  ASSERT_EQ(terminal.waits().size(), 1u);
  const Screen& cubic = terminal.waits()[0];
  EXPECT_EQ(resultSymbol(cubic), "cP");
  EXPECT_TRUE(rowHas(cubic, 8, "pseudo"));
  EXPECT_TRUE(rowHas(cubic, 10, "FOM: 0.29 Deg."));
  EXPECT_TRUE(
      cubic.trimmedRow(24).starts_with("Note: Actual crystal system may be: h(rhomb), t, o, m, a"));
  expectTetragonalResult(console.screen());
}

// N stops the descent; the program keeps the axes of the cubic result for the next cell.
TEST_F(TetragonalDescent, AnswerNStopsAtTheFirstResult) {
  terminal.queueKey("N");
  show(analysis);
  ASSERT_EQ(terminal.waits().size(), 1u);
  EXPECT_EQ(resultSymbol(console.screen()), "cP");
  EXPECT_TRUE(rowHas(console.screen(), 8, "pseudo"));
  EXPECT_EQ(shownAxisCount(console.screen()), 9);
  EXPECT_EQ(state->carry.axisMatrix, analysis.results[0].axisMatrix);
  EXPECT_EQ(state->carry.axisUnitVectors, analysis.results[0].axisUnitVectors);
}

// During a full test run nothing is asked; the descent runs by itself.
TEST_F(TetragonalDescent, TestRunDescendsWithoutAsking) {
  state->testsRemaining = 1;
  show(analysis);
  EXPECT_TRUE(terminal.waits().empty());
  expectTetragonalResult(console.screen());
  EXPECT_EQ(state->carry.axisMatrix, analysis.carry.axisMatrix);
}

// A test run whose expectation is the cubic cell: the pseudo-symmetric cubic result is
// judged O.K. and the tetragonal one is not shown.
TEST_F(TetragonalDescent, ResultJudgedOkEndsThePasses) {
  state->testsRemaining = 1;
  state->expectedCell = cellOf(10, 10, 10.05, 90, 90, 90);
  state->expectedLatticeIndex = 1;
  state->expectedSystemLetter = "c";
  show(analysis);
  EXPECT_TRUE(terminal.waits().empty());
  EXPECT_EQ(state->testPassCount, 1);
  EXPECT_EQ(shownAxisCount(console.screen()), 9);
  EXPECT_EQ(resultSymbol(console.screen()), "cP");
  EXPECT_TRUE(rowHas(console.screen(), 5, "O.K."));
}

// An orthorhombic cell (5, 6, 7) and the same with gamma 90.3: the first gives one metrical
// result, the second a pseudo-symmetric oP, a pseudo-symmetric mP and a metrical mP.
class OrthorhombicResults : public CoreScreens {
 protected:
  void SetUp() override {
    metrical = analyseCell(cellOf(5, 6, 7, 90, 90, 90), Centring::P);
    pseudo = analyseCell(cellOf(5, 6, 7, 90, 90, 90.3), Centring::P);
    ASSERT_EQ(metrical.results.size(), 1u);
    ASSERT_EQ(pseudo.results.size(), 3u);
    ASSERT_EQ(pseudo.results[0].verdict, Verdict::pseudo);
    ASSERT_EQ(pseudo.results[1].verdict, Verdict::pseudo);
    ASSERT_EQ(pseudo.results[2].verdict, Verdict::metric);
  }

  CellAnalysis metrical, pseudo;
};

// In a test run each result is compared with the expected cell: the six absolute differences
// must add up to less than 0.05 and both letters must agree. A result judged O.K. ends the
// descent.
TEST_F(OrthorhombicResults, TestCheckJudgesOkAndEndsThePasses) {
  struct Case {
    const char* name;
    std::array<double, 6> offset;  // expected minus found: a, b, c, alpha, beta, gamma
    const char* lattice;
    const char* system;
    int16_t passesBefore;
    bool pseudoCell;
    bool ok;
  } cases[] = {
      {"exact", {0, 0, 0, 0, 0, 0}, "P", "o", 0, false, true},
      {"sum 0.049", {0.02, 0, 0.009, 0, -0.02, 0}, "P", "o", 2, false, true},
      {"pseudo-symmetric but as expected", {0, 0, 0, 0, 0, 0}, "P", "o", 4, true, true},
      // Offsets of opposite sign do not cancel.
      {"sum 0.06 of opposite signs", {0, 0.03, 0, 0, 0, -0.03}, "P", "o", 2, false, false},
      {"one angle 0.06 off", {0, 0, 0, 0.06, 0, 0}, "P", "o", 0, false, false},
      // Each difference counts by its magnitude: 6 x 0.01.
      {"all six 0.01 too large", {0.01, 0.01, 0.01, 0.01, 0.01, 0.01}, "P", "o", 0, false, false},
      {"sum 0.051", {-0.011, 0.01, -0.01, 0.01, 0.01, 0}, "P", "o", 1, false, false},
      {"other lattice letter", {0, 0, 0, 0, 0, 0}, "C", "o", 2, false, false},
      {"other system letter", {0, 0, 0, 0, 0, 0}, "P", "m", 2, false, false},
      {"pseudo-symmetric, other system letter", {0, 0, 0, 0, 0, 0}, "P", "t", 3, true, false},
      {"no expectation (outside a test run)", {-5, -6, -7, -90, -90, -90}, "", "", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramSession session;
    ProgramState& s = *session.state;
    const CellAnalysis& analysis = c.pseudoCell ? pseudo : metrical;
    const CellParameters& conventional = analysis.results[0].cell;
    s.latticeIndex = 1;
    s.testsRemaining = 1;
    s.expectedCell = cellOf(conventional.a + c.offset[0], conventional.b + c.offset[1],
                            conventional.c + c.offset[2], conventional.alpha + c.offset[3],
                            conventional.beta + c.offset[4], conventional.gamma + c.offset[5]);
    s.expectedLatticeIndex = static_cast<int16_t>(
        centringOfLetter(c.lattice) ? static_cast<int>(*centringOfLetter(c.lattice)) : 0);
    s.expectedSystemLetter = c.system;
    s.testPassCount = c.passesBefore;
    session.show(analysis);
    const int passes = c.passesBefore + (c.ok ? 1 : 0);
    const Screen& screen = session.console.screen();
    EXPECT_EQ(screen.rowText(5).substr(71, 6), c.ok ? "  O.K." : "      ");
    EXPECT_EQ(s.testPassCount, passes);
    // O.K. ends the descent at the first result; otherwise every result is shown.
    const ClassificationResult& lastShown =
        c.ok ? analysis.results.front() : analysis.results.back();
    EXPECT_EQ(shownAxisCount(screen), static_cast<int>(lastShown.axes.size()));
    EXPECT_EQ(screen.rowText(5).substr(54, 7), formatPicture(" ###.##", lastShown.cell.gamma));
    // The counter of results judged O.K., top right, whenever there is one.
    const std::string corner = screen.rowText(1).substr(77);
    if (passes > 0) {
      EXPECT_EQ(corner, "  " + std::to_string(passes));
      for (int column = 78; column <= 80; ++column) EXPECT_EQ(screen.cell(1, column).colour, 15);
    } else {
      EXPECT_EQ(corner, "   ");
    }
    EXPECT_EQ(screen.colour(), 15);
    EXPECT_TRUE(session.terminal.waits().empty()) << "no prompt in a test run";
  }
}

TEST_F(OrthorhombicResults, PseudoSymmetricResultOutsideATestRunNotesAndAsks) {
  struct Case {
    const char* key;
    bool stops;
  } cases[] = {{"n", true},  {"N", true},      {"y", false}, {"Y", false},
               {" ", false}, {"\x1b[", false}, {"x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key \"" << c.key << "\"");
    ProgramSession session;
    session.terminal.queueKey(c.key);
    session.terminal.queueKey("y");  // for the second pseudo-symmetric result
    session.show(pseudo);
    const std::vector<Screen>& waits = session.terminal.waits();
    ASSERT_EQ(waits.size(), c.stops ? 1u : 2u);
    EXPECT_EQ(session.terminal.pendingInput(), c.stops ? 1u : 0u);
    const Screen& asked = waits[0];
    const std::string note = "Note: Actual crystal system may be: m, a";
    EXPECT_EQ(asked.rowText(24),
              note + std::string(61 - note.size(), ' ') + "CONTINUE(Y/N):[Y]?" + " ");
    EXPECT_EQ(asked.cell(24, 1).colour, 15);
    EXPECT_EQ(asked.cell(24, static_cast<int>(note.size())).colour, 15);
    for (int column = 62; column <= 76; ++column) EXPECT_EQ(asked.cell(24, column).colour, 4);
    EXPECT_EQ(asked.cell(24, 77).colour, 7);
    EXPECT_EQ(asked.cell(24, 78).colour, 4);
    EXPECT_EQ(asked.cell(24, 79).colour, 4);
    // The result's screen stays above the prompt.
    EXPECT_EQ(resultSymbol(asked), "oP");
    EXPECT_TRUE(rowHas(asked, 8, "pseudo"));
    EXPECT_EQ(session.console.screen().colour(), 15);
    if (c.stops) {
      EXPECT_EQ(resultSymbol(session.console.screen()), "oP");
      EXPECT_TRUE(rowHas(session.console.screen(), 8, "pseudo"));
      EXPECT_EQ(shownAxisCount(session.console.screen()), 3);
    } else {
      EXPECT_EQ(resultSymbol(waits[1]), "mP");
      EXPECT_TRUE(rowHas(session.console.screen(), 8, "metrically"));
      EXPECT_EQ(shownAxisCount(session.console.screen()), 1);
    }
  }
}

// The note names the systems that remain below a result with that many axes. The result is
// the pseudo-symmetric cubic one of a lengthened cube, shown with the first n of its axes.
TEST_F(CoreScreens, NoteListsTheSystemsLeftForTheAxisCount) {
  const CellAnalysis lengthened = analyseCell(cellOf(10, 10, 10.05, 90, 90, 90), Centring::P);
  ASSERT_FALSE(lengthened.results.empty());
  ASSERT_EQ(lengthened.results[0].axes.size(), 9u);
  ASSERT_EQ(lengthened.results[0].verdict, Verdict::pseudo);
  struct Case {
    size_t axes;
    const char* systems;
  } cases[] = {{9, "h(rhomb), t, o, m, a"},
               {7, "o, m, a"},
               {5, "o, m, a"},
               {3, "m, a"},
               {2, "a"},
               {1, "a"},
               {0, "a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.axes << " axes");
    ProgramSession session;
    CellAnalysis analysis = lengthened;
    analysis.results.resize(1);
    analysis.results[0].axes.resize(c.axes);
    session.terminal.queueKey("y");
    session.show(analysis);
    ASSERT_EQ(session.terminal.waits().size(), 1u);
    EXPECT_EQ(
        session.terminal.waits().back().trimmedRow(24).substr(0, 61),
        ("Note: Actual crystal system may be: " + std::string(c.systems) + std::string(61, ' '))
            .substr(0, 61));
    EXPECT_EQ(shownAxisCount(session.terminal.waits().back()), static_cast<int>(c.axes));
  }
}

TEST_F(OrthorhombicResults, MetricalResultNeitherNotesNorAsks) {
  // A figure of merit of 0, and one equal to the error (which the core calls metrical).
  for (const float figureOfMerit : {0.0f, 0.1f}) {
    SCOPED_TRACE(::testing::Message() << "figure of merit " << figureOfMerit);
    ProgramSession session;
    CellAnalysis analysis = metrical;
    analysis.results[0].figureOfMerit = figureOfMerit;
    session.show(analysis);
    EXPECT_TRUE(rowHas(session.console.screen(), 8, "metrically"));
    EXPECT_TRUE(session.terminal.waits().empty());
    EXPECT_EQ(session.console.screen().trimmedRow(24), "");
    EXPECT_EQ(shownAxisCount(session.console.screen()), 3);
    EXPECT_EQ(session.console.screen().colour(), 15);
  }
}

}  // namespace
}  // namespace durnix
