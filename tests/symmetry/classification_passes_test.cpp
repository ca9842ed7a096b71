// The classification passes of one reduced cell: at most nine axes, even counts cut to odd
// ones, and the descent to lower symmetry while the figure of merit exceeds the error.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "driver/run_loop.h"
#include "symmetry_fixture.h"

namespace durnix {
namespace {

using namespace symmetry_testing;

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

bool isDebugPause(const Screen& screen) {
  return screen.rowText(1).starts_with("======  Based on 2-Fold Axes");
}

// The lattice symbol of the conventional cell in a result table ("cP", "mC", ...).
std::string resultSymbol(const Screen& screen) { return screen.rowText(5).substr(14, 2); }

bool rowHas(const Screen& screen, int row, const std::string& text) {
  return screen.rowText(row).find(text) != std::string::npos;
}

class ClassificationPasses : public SymmetryTest {
 protected:
  // A cell with exactly `axes` two-fold axes within the criterion.
  void prepare(const CellParameters& cell, double criterion, double error, int axes) {
    setCriteria(criterion, error);
    ASSERT_NO_FATAL_FAILURE(searchCell(cell, P));
    ASSERT_EQ(state.axisCount, axes);
    ASSERT_EQ(state.axesFound, axes);
  }
};

// A cube stretched unequally along its edges and sheared a little: with a criterion of
// 25.645 degrees the search accepts its nine near-cubic axes (deviations up to 1.81) and
// three of the pairs near 26.57 degrees, twelve in all. The list is cut to the nine best
// before the first pass, so a single pass with nine axes gives the cubic result.
TEST_F(ClassificationPasses, TwelveAxesAreCutToTheNineBestBeforeTheFirstPass) {
  ASSERT_NO_FATAL_FAILURE(prepare(cellOf(10, 10.1, 10.3, 90.6, 91.2, 90.3), 25.645, 2, 12));
  state.debugMode = 1;
  terminal.queueLine("");
  classifyReducedCell(state, console);
  ASSERT_EQ(terminal.waits().size(), 1u);
  const Screen& pause = terminal.waits()[0];
  ASSERT_TRUE(isDebugPause(pause));
  EXPECT_TRUE(rowHas(pause, 1, "Nr=12)"));
  EXPECT_EQ(debugAxes(pause).size(), 9u);
  EXPECT_EQ(state.axisCount, 9);
  for (int j = 1; j <= 9; ++j) EXPECT_LT(axis(j)[7], 2.0f) << pairOf(axis(j));
  EXPECT_NEAR(state.figureOfMerit, 1.81, 0.01);
  const Screen& result = console.screen();
  EXPECT_EQ(resultSymbol(result), "cP");
  EXPECT_TRUE(rowHas(result, 8, "metrically"));
  EXPECT_TRUE(rowHas(result, 9, "cubic"));
}

// The cube of this test with a criterion of 0.52 degrees keeps eight axes: [0 0 1] (0.54)
// is out. The first pass drops [1 0 0], the largest deviation (0.51), and tries seven axes.
// No consistent set follows until two axes are left; from then on each pass drops one
// axis: two monoclinic results, pseudo-symmetric, then a triclinic metrical one.
TEST_F(ClassificationPasses, EightAxesAreCutToSevenAndTheDescentDropsOneAxisPerPass) {
  ASSERT_NO_FATAL_FAILURE(prepare(cellOf(10, 10.02, 10.05, 90.2, 90.5, 90.1), 0.52, 0.1, 8));
  state.debugMode = 1;
  for (const char* input : {"", "", "", "", "y", "", "y", ""}) terminal.queueLine(input);
  classifyReducedCell(state, console);
  EXPECT_EQ(terminal.pendingInput(), 0u);
  const std::vector<Screen>& waits = terminal.waits();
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
  // b' = [1 -1 0] with a' = [1 1 0] is C-centred; the single axis [0 1 0] gives mP.
  EXPECT_EQ(resultSymbol(waits[4]), "mC");
  EXPECT_EQ(resultSymbol(waits[6]), "mP");
  // The last pass: no axes, triclinic, metrical, no prompt.
  const Screen& last = console.screen();
  EXPECT_EQ(resultSymbol(last), "aP");
  EXPECT_TRUE(rowHas(last, 8, "metrically"));
  EXPECT_EQ(last.trimmedRow(24), "");
  EXPECT_EQ(state.axisCount, 0);
  EXPECT_EQ(state.figureOfMerit, 0.0f);
}

// A cube of edge 10 lengthened to 10.05 along c: the five tetragonal axes fit exactly, the
// four other face diagonals deviate by 0.29 degrees. With an error of 0.1 the cubic result is
// pseudo-symmetric; the descent goes on to the tetragonal result, which is metrical and ends
// it.
class TetragonalDescent : public ClassificationPasses {
 protected:
  void SetUp() override {
    ClassificationPasses::SetUp();
    ASSERT_NO_FATAL_FAILURE(prepare(cellOf(10, 10, 10.05, 90, 90, 90), 1, 0.1, 9));
  }

  void expectTetragonalResult(const Screen& screen) {
    EXPECT_EQ(resultSymbol(screen), "tP");
    EXPECT_TRUE(rowHas(screen, 8, "metrically"));
    EXPECT_TRUE(rowHas(screen, 9, "tetragonal"));
    EXPECT_EQ(screen.trimmedRow(24), "");
    EXPECT_EQ(state.axisCount, 5);
    for (const Row& row : {Row{0, 0, 1}, Row{1, 0, 0}, Row{0, 1, 0}, Row{1, 1, 0}, Row{1, -1, 0}}) {
      EXPECT_GT(axisNumber(row[0], row[1], row[2]), 0) << row[0] << row[1] << row[2];
    }
    EXPECT_NEAR(state.workCell.c, 10.05, 1e-4);
    EXPECT_LE(state.figureOfMerit, state.activeError);
  }
};

TEST_F(TetragonalDescent, AnyKeyButNGoesOnToTheMetricalResult) {
  terminal.queueKey("y");
  classifyReducedCell(state, console);
  ASSERT_EQ(terminal.waits().size(), 1u);
  const Screen& cubic = terminal.waits()[0];
  EXPECT_EQ(resultSymbol(cubic), "cP");
  EXPECT_TRUE(rowHas(cubic, 8, "pseudo"));
  EXPECT_TRUE(rowHas(cubic, 10, "FOM: 0.29 Deg."));
  EXPECT_TRUE(
      cubic.trimmedRow(24).starts_with("Note: Actual crystal system may be: h(rhomb), t, o, m, a"));
  expectTetragonalResult(console.screen());
}

TEST_F(TetragonalDescent, AnswerNStopsAtTheFirstResult) {
  terminal.queueKey("N");
  classifyReducedCell(state, console);
  ASSERT_EQ(terminal.waits().size(), 1u);
  EXPECT_EQ(state.axisCount, -1);
  EXPECT_EQ(resultSymbol(console.screen()), "cP");
  EXPECT_TRUE(rowHas(console.screen(), 8, "pseudo"));
}

// During a full test run nothing is asked; the descent runs by itself.
TEST_F(TetragonalDescent, TestRunDescendsWithoutAsking) {
  state.testsRemaining = 1;
  classifyReducedCell(state, console);
  EXPECT_TRUE(terminal.waits().empty());
  expectTetragonalResult(console.screen());
}

// A test run whose expectation is the cubic cell: the pseudo-symmetric cubic result is
// judged O.K. and no further pass is made.
TEST_F(TetragonalDescent, ResultJudgedOkEndsThePasses) {
  state.testsRemaining = 1;
  state.expectedCell = cellOf(10, 10, 10.05, 90, 90, 90);
  state.expectedLatticeLetter = "P";
  state.expectedSystemLetter = "c";
  classifyReducedCell(state, console);
  EXPECT_TRUE(terminal.waits().empty());
  EXPECT_EQ(state.axisCount, -1);
  EXPECT_EQ(state.testPassCount, 1);
  EXPECT_EQ(resultSymbol(console.screen()), "cP");
  EXPECT_TRUE(rowHas(console.screen(), 5, "O.K."));
}

// A metrical first result is the only one.
TEST_F(ClassificationPasses, MetricalFirstResultEndsThePasses) {
  ASSERT_NO_FATAL_FAILURE(prepare(cellOf(10, 10, 10, 90, 90, 90), 1, 0.1, 9));
  state.debugMode = 1;
  terminal.queueLine("");
  terminal.queueLine("");
  classifyReducedCell(state, console);
  EXPECT_EQ(terminal.waits().size(), 1u);
  EXPECT_EQ(terminal.pendingInput(), 1u);
  EXPECT_EQ(resultSymbol(console.screen()), "cP");
  EXPECT_EQ(state.axisCount, 9);
}

}  // namespace
}  // namespace durnix
