// The conventional cell of a classification pass: centring letter, verdicts, the test check,
// the O.K. counter, and the note and prompt after a pseudo-symmetric result.
#include "symmetry/conventional_cell.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "symmetry/classification.h"
#include "symmetry_fixture.h"

namespace durnix {
namespace {

using namespace symmetry_testing;

Matrix3 rowsOf(const std::array<std::array<int, 3>, 3>& rows) {
  Matrix3 m;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      m(i, j) = static_cast<float>(rows[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)]);
    }
  }
  return m;
}

TEST(CentringResidue, SumsTheIndicesOfTheTranslationModuloM) {
  struct Case {
    const char* name;
    std::array<std::array<int, 3>, 3> rows;
    std::array<double, 3> v;
    double m;
    double residue;
  } cases[] = {
      // Cubic I on the reduced cell: none of the face tests passes.
      {"I rows, A test: [1 1 2]", {{{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}}, {0, 1, 1}, 2, 2},
      {"I rows, B test: [2 1 1]", {{{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}}, {1, 0, 1}, 2, 2},
      {"I rows, C test: [1 2 1]", {{{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}}, {1, 1, 0}, 2, 2},
      {"F rows, A test: [2 0 0]", {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}, {0, 1, 1}, 2, 0},
      {"F rows, C test: [0 0 2]", {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}, {1, 1, 0}, 2, 0},
      {"obverse: [3 0 0]", {{{1, -1, 0}, {0, 1, -1}, {1, 1, 1}}}, {2, 1, 1}, 3, 0},
      // Indices are taken by magnitude: [-1 2 2] gives 1 + 2 + 2.
      {"reverse: [-1 2 2]", {{{-1, 1, 0}, {0, -1, 1}, {1, 1, 1}}}, {2, 1, 1}, 3, 5},
      {"negative multiple: [-4 0 -2]", {{{-2, 0, -1}, {0, 1, 0}, {0, 0, 1}}}, {2, 0, 0}, 2, 0},
      {"identity, (1 1 1) modulo 2", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 1, 1}, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState state;
    state.axisMatrix() = rowsOf(c.rows);
    EXPECT_EQ(centringResidue(state, c.v, c.m), c.residue);
  }
}

TEST(CentringResidue, RoundsTheIndicesAndTheModulus) {
  ProgramState state;
  state.axisMatrix() = Matrix3::identity();
  state.axisMatrix()(1, 1) = 2.6f;   // |2.6| -> 3
  state.axisMatrix()(2, 2) = -1.4f;  // |-1.4| -> 1
  EXPECT_EQ(centringResidue(state, {1, 1, 0}, 3), 1);
  EXPECT_EQ(centringResidue(state, {1, 1, 0}, 2.9), 1);
  EXPECT_EQ(centringResidue(state, {1, 0, 0}, 3), 0);
}

// completeResult on a primitive cubic cell of edge 10 whose conventional axes the test sets.
class CentringLetter : public SymmetryTest {
 protected:
  void SetUp() override {
    SymmetryTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(10, 10, 10, 90, 90, 90), P));
    state.testsRemaining = 1;  // no prompt
  }
};

TEST_F(CentringLetter, FollowsFromTheDeterminantAndTheFaceTests) {
  struct Case {
    const char* name;
    std::array<std::array<int, 3>, 3> rows;
    const char* letter;
  } cases[] = {
      {"primitive keeps the letter", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, "P"},
      {"A", {{{1, 0, 0}, {0, 1, 1}, {0, -1, 1}}}, "A"},
      {"B", {{{1, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}, "B"},
      {"C", {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, "C"},
      {"I, no face test passes", {{{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}}, "I"},
      {"I, negative determinant", {{{1, 1, 0}, {1, 0, 1}, {0, 1, 1}}}, "I"},
      {"R, determinant 3", {{{1, -1, 0}, {0, 1, -1}, {1, 1, 1}}}, "R"},
      {"F, determinant 4", {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}, "F"},
      {"F, determinant -4", {{{1, -1, 1}, {-1, 1, 1}, {1, 1, -1}}}, "F"},
      {"determinant 8 keeps the letter", {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}}, "P"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.axisCount = 3;
    state.axisMatrix() = rowsOf(c.rows);
    state.latticeText = "P";
    state.cellTransform = state.savedTransform;
    completeResult(state, console, recordReport);
    EXPECT_EQ(state.latticeText, c.letter);
    EXPECT_EQ(state.axisMatrix(), rowsOf(c.rows));
    EXPECT_NEAR(state.conventionalVolume,
                std::fabs(axisMatrixDeterminant(state)) * static_cast<double>(state.inputVolume),
                0.05);
  }
}

// With fewer than three axes (monoclinic) an A setting becomes C: a' and c' exchange and
// b' is reversed; with three or more it stays A.
TEST_F(CentringLetter, MonoclinicASettingBecomesC) {
  const std::array<std::array<int, 3>, 3> aRows = {{{1, 0, 0}, {0, 1, 1}, {0, -1, 1}}};
  const std::array<std::array<int, 3>, 3> cRows = {{{0, -1, 1}, {0, -1, -1}, {1, 0, 0}}};
  struct Case {
    int16_t axes;
    const char* letter;
    std::array<std::array<int, 3>, 3> rows;
  } cases[] = {{0, "C", cRows}, {1, "C", cRows}, {2, "C", cRows}, {3, "A", aRows}, {5, "A", aRows}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.axes << " axes");
    state.axisCount = c.axes;
    state.axisMatrix() = rowsOf(aRows);
    state.cellTransform = state.savedTransform;
    completeResult(state, console, recordReport);
    EXPECT_EQ(state.latticeText, c.letter);
    EXPECT_EQ(state.axisMatrix(), rowsOf(c.rows));
    EXPECT_NEAR(axisMatrixDeterminant(state), 2, 1e-6);  // the sign is kept
  }
}

// A primitive orthorhombic result (5, 6, 7) whose completion the tests repeat with other
// figures of merit, errors and expectations.
class CompleteResult : public SymmetryTest {
 protected:
  void SetUp() override {
    SymmetryTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(5, 6, 7, 90, 90, 90), P));
    prepareFirstPass();
    state.testsRemaining = 1;
    classifyAxes(state, console, recordReport);
    ASSERT_EQ(state.resultReported, 1);
    conventional = state.workCell;
    axes = state.axisMatrix();
    state.testsRemaining = 0;
  }

  // The same result once more, from the transformation of the reduced cell.
  void completeAgain() {
    state.axisMatrix() = axes;
    state.cellTransform = state.savedTransform;
    state.latticeText = "P";
    state.resultReported = 0;
    console.setColour(7);
    console.clear();
    completeResult(state, console, recordReport);
    EXPECT_EQ(state.resultReported, 1);
  }

  CellParameters conventional;
  Matrix3 axes;
};

TEST_F(CompleteResult, VerdictIsMetricalUpToTheExperimentalError) {
  const float error = 0.1f;
  struct Case {
    float figureOfMerit, error;
    const char* verdict;
  } cases[] = {
      {0.05f, error, "metrically"},
      {error, error, "metrically"},
      {std::nextafter(error, 1.0f), error, "pseudo    "},
      {0.9f, error, "pseudo    "},
      {0, 0, "metrically"},
      {std::nextafter(0.0f, 1.0f), 0, "pseudo    "},
  };
  state.testsRemaining = 1;  // no prompt after a pseudo-symmetric result
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "figure of merit " << c.figureOfMerit << ", error " << c.error);
    state.figureOfMerit = c.figureOfMerit;
    state.activeError = c.error;
    state.axisCount = 3;
    completeAgain();
    EXPECT_EQ(state.symmetryVerdict, c.verdict);
    EXPECT_EQ(state.axisCount, 3);  // neither O.K. nor asked
    EXPECT_TRUE(terminal.waits().empty());
  }
}

// In a test run the conventional cell is compared with the expected one: the six absolute
// differences must add up to less than 0.05 and both letters must agree.
TEST_F(CompleteResult, TestCheckJudgesOkAndEndsThePasses) {
  struct Case {
    const char* name;
    std::array<double, 6> offset;  // expected minus found: a, b, c, alpha, beta, gamma
    const char* lattice;
    const char* system;
    int16_t passesBefore;
    float figureOfMerit;
    bool ok;
  } cases[] = {
      {"exact", {0, 0, 0, 0, 0, 0}, "P", "o", 0, 0, true},
      {"sum 0.049", {0.02, 0, 0.009, 0, -0.02, 0}, "P", "o", 2, 0, true},
      {"pseudo-symmetric but as expected", {0, 0, 0, 0, 0, 0}, "P", "o", 4, 0.5f, true},
      // Offsets of opposite sign do not cancel.
      {"sum 0.06 of opposite signs", {0, 0.03, 0, 0, 0, -0.03}, "P", "o", 2, 0, false},
      {"one angle 0.06 off", {0, 0, 0, 0.06, 0, 0}, "P", "o", 0, 0, false},
      // Each difference counts by its magnitude: 6 x 0.01.
      {"all six 0.01 too large", {0.01, 0.01, 0.01, 0.01, 0.01, 0.01}, "P", "o", 0, 0, false},
      {"sum 0.051", {-0.011, 0.01, -0.01, 0.01, 0.01, 0}, "P", "o", 1, 0, false},
      {"other lattice letter", {0, 0, 0, 0, 0, 0}, "C", "o", 2, 0, false},
      {"other system letter", {0, 0, 0, 0, 0, 0}, "P", "m", 2, 0, false},
      {"no expectation (outside a test run)", {-5, -6, -7, -90, -90, -90}, "", "", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.testsRemaining = 1;
    state.expectedCell = cellOf(conventional.a + c.offset[0], conventional.b + c.offset[1],
                                conventional.c + c.offset[2], conventional.alpha + c.offset[3],
                                conventional.beta + c.offset[4], conventional.gamma + c.offset[5]);
    state.expectedLatticeLetter = c.lattice;
    state.expectedSystemLetter = c.system;
    state.testPassCount = c.passesBefore;
    state.figureOfMerit = c.figureOfMerit;
    state.axisCount = 3;
    completeAgain();
    const int passes = c.passesBefore + (c.ok ? 1 : 0);
    EXPECT_EQ(state.testVerdict, c.ok ? "  O.K." : "      ");
    EXPECT_EQ(state.testPassCount, passes);
    EXPECT_EQ(state.axisCount, c.ok ? -1 : 3);
    // The counter of results judged O.K., top right, whenever there is one.
    const Screen& screen = console.screen();
    const std::string corner = screen.rowText(1).substr(77);
    if (passes > 0) {
      EXPECT_EQ(corner, "  " + std::to_string(passes));
      for (int column = 78; column <= 80; ++column) EXPECT_EQ(screen.cell(1, column).colour, 15);
    } else {
      EXPECT_EQ(corner, "   ");
    }
    EXPECT_EQ(screen.colour(), 15);
    EXPECT_TRUE(terminal.waits().empty()) << "no prompt in a test run";
  }
}

TEST_F(CompleteResult, PseudoSymmetricResultOutsideATestRunNotesAndAsks) {
  struct Case {
    const char* key;
    bool stops;
  } cases[] = {{"n", true},  {"N", true},      {"y", false}, {"Y", false},
               {" ", false}, {"\x1b[", false}, {"x", false}};
  state.activeError = 0.1f;
  state.figureOfMerit = 0.3f;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key \"" << c.key << "\"");
    terminal.queueKey(c.key);
    const size_t waitsBefore = terminal.waits().size();
    state.axisCount = 3;
    completeAgain();
    ASSERT_EQ(terminal.waits().size(), waitsBefore + 1);
    EXPECT_EQ(terminal.pendingInput(), 0u);
    const Screen& asked = terminal.waits().back();
    const std::string note = "Note: Actual crystal system may be: m, a";
    EXPECT_EQ(asked.rowText(24),
              note + std::string(61 - note.size(), ' ') + "CONTINUE(Y/N):[Y]?" + " ");
    EXPECT_EQ(asked.cell(24, 1).colour, 15);
    EXPECT_EQ(asked.cell(24, static_cast<int>(note.size())).colour, 15);
    for (int column = 62; column <= 76; ++column) EXPECT_EQ(asked.cell(24, column).colour, 4);
    EXPECT_EQ(asked.cell(24, 77).colour, 7);
    EXPECT_EQ(asked.cell(24, 78).colour, 4);
    EXPECT_EQ(asked.cell(24, 79).colour, 4);
    // The report's screen stays above the prompt.
    EXPECT_EQ(asked.trimmedRow(1), "RESULT");
    EXPECT_EQ(state.axisCount, c.stops ? -1 : 3);
    EXPECT_EQ(console.screen().colour(), 15);
    EXPECT_EQ(state.symmetryVerdict, "pseudo    ");
  }
}

TEST_F(CompleteResult, NoteListsTheSystemsLeftForTheAxisCount) {
  struct Case {
    int16_t axes;
    const char* systems;
  } cases[] = {{9, "h(rhomb), t, o, m, a"},
               {7, "o, m, a"},
               {5, "o, m, a"},
               {3, "m, a"},
               {2, "a"},
               {1, "a"},
               {0, "a"}};
  state.activeError = 0.1f;
  state.figureOfMerit = 0.3f;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.axes << " axes");
    terminal.queueKey("y");
    state.axisCount = c.axes;
    completeAgain();
    ASSERT_FALSE(terminal.waits().empty());
    EXPECT_EQ(
        terminal.waits().back().trimmedRow(24).substr(0, 61),
        ("Note: Actual crystal system may be: " + std::string(c.systems) + std::string(61, ' '))
            .substr(0, 61));
    EXPECT_EQ(state.axisCount, c.axes);
  }
}

TEST_F(CompleteResult, MetricalResultNeitherNotesNorAsks) {
  state.activeError = 0.1f;
  for (const float figureOfMerit : {0.0f, 0.1f}) {
    SCOPED_TRACE(::testing::Message() << "figure of merit " << figureOfMerit);
    state.figureOfMerit = figureOfMerit;
    state.axisCount = 3;
    completeAgain();
    EXPECT_EQ(state.symmetryVerdict, "metrically");
    EXPECT_TRUE(terminal.waits().empty());
    EXPECT_EQ(console.screen().trimmedRow(24), "");
    EXPECT_EQ(state.axisCount, 3);
    EXPECT_EQ(console.screen().colour(), 15);
  }
}

// The conventional cell comes from the input cell's metric, not from the reduced one.
TEST_F(CompleteResult, ConventionalCellIsComputedFromTheInputMetric) {
  state.metric = MetricTensor{};  // whatever the metric in hand, it is reset from the input
  state.figureOfMerit = 0;
  state.axisCount = 3;
  completeAgain();
  EXPECT_NEAR(state.workCell.a, 5, 1e-5);
  EXPECT_NEAR(state.workCell.b, 6, 1e-5);
  EXPECT_NEAR(state.workCell.c, 7, 1e-5);
  EXPECT_NEAR(state.workCell.alpha, 90, 1e-4);
  EXPECT_NEAR(state.conventionalVolume, 210, 1e-3);
  EXPECT_EQ(state.conventionalVolume, state.workVolume);
}

}  // namespace
}  // namespace durnix
