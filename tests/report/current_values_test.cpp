// The current values display: cell, lattice letter, user matrix, criteria and the hint.
#include "report/current_values.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/cube_result.h"
#include "support/program_run.h"
#include "support/screen_checks.h"

namespace durnix {
namespace {

using test_support::coloursOf;
using test_support::matrixOf;
using test_support::ProgramRun;
using test_support::sameColour;
using test_support::screenRows;
using test_support::wholeRow;

// A row made of texts placed at their columns, blanks elsewhere.
std::string placed(std::initializer_list<std::pair<int, std::string>> pieces) {
  // Starts from 80 blanks so that a comparison with rowText covers the whole row, and text printed
  // in a column the test does not name makes it fail.
  std::string row(80, ' ');
  for (const auto& [column, text] : pieces) {
    // Columns count from 1 as on the screen, string positions from 0. Replacing exactly
    // text.size() characters keeps the row at 80 as long as the piece ends by column 80; a longer
    // one would make the row grow. Where pieces overlap, the later one wins.
    row.replace(static_cast<size_t>(column - 1), text.size(), text);
  }
  return row;
}

const std::string kHint =
    "Select D-option to Enter Lattice Parameters (or a blank to use current values)";

// Each TEST_F body gets a new fixture object, so the fields one test changes in state do not reach
// the next.
class CurrentValues : public ::testing::Test, protected test_support::CubeResult {};

// The cell of edge 10 with right angles and lattice P, the default criteria.
TEST_F(CurrentValues, PrimitiveCubeScreen) {
  showCurrentValues(state, console);
  // The newline straight after the opening parenthesis is blank row 1, which puts the heading on
  // row 3 and the hint on row 22.
  EXPECT_EQ(screenRows(screen(), 1, 25), R"(

                   CURRENT LATTICE PARAMETER VALUES
                   ================================
                               A =   10.000
                               B =   10.000
                               C =   10.000
                           ALPHA =    90.00
                            BETA =    90.00
                           GAMMA =    90.00
                         LATTICE =        P

                          CURRENT CRITERIA
                          ================
                   2-Axis Criterium  : 1.00 Degree

                   Experimental Error: 0.10 Degree




Select D-option to Enter Lattice Parameters (or a blank to use current values)



)");
  // Labels in columns 28-35, values right-aligned in 36-43, the letter in column 43.
  EXPECT_EQ(screen().rowText(5).substr(27, 16), "    A =   10.000");
  EXPECT_EQ(screen().rowText(8).substr(27, 16), "ALPHA =    90.00");
  // LATTICE is two letters longer than ALPHA and starts two columns further left, at 26, so the
  // equals signs line up in column 34.
  EXPECT_EQ(screen().rowText(11).substr(25, 18), "LATTICE =        P");
  EXPECT_EQ(screen().cell(11, 43).character, 'P');
  EXPECT_EQ(kHint.size(), 78u);
  EXPECT_EQ(screen().rowText(22), wholeRow(kHint));

  for (int r : {3, 4}) EXPECT_EQ(coloursOf(screen(), r, 20, 51), sameColour(14, 20, 51));
  for (int r = 5; r <= 10; ++r) EXPECT_EQ(coloursOf(screen(), r, 28, 43), sameColour(14, 28, 43));
  EXPECT_EQ(coloursOf(screen(), 11, 26, 43), sameColour(14, 26, 43));
  for (int r : {13, 14}) EXPECT_EQ(coloursOf(screen(), r, 27, 42), sameColour(14, 27, 42));
  EXPECT_EQ(coloursOf(screen(), 15, 20, 50), sameColour(2, 20, 50));
  // Unlike row 15, this row is checked from column 1, so its 19 leading blanks must carry colour 2
  // as well.
  EXPECT_EQ(coloursOf(screen(), 17, 1, 50), sameColour(2, 1, 50));
  EXPECT_EQ(coloursOf(screen(), 22, 1, 78), sameColour(4, 1, 78));
  // The cursor rests at the start of the row below the hint, and the hint's colour 4 stays in
  // force.
  EXPECT_EQ(screen().row(), 23);
  EXPECT_EQ(screen().column(), 1);
  EXPECT_EQ(screen().colour(), 4);
}

// The header shows the user's settings, the listing and debug flags and the cell loop.
TEST_F(CurrentValues, StatusHeaderWithListingDebugAndLoop) {
  state.hardCopy = 1;
  state.debugMode = 1;
  // The user's settings differ from the active values set below, so a header that read the active
  // ones would print 2.00 and 0.05 and fail.
  state.axisCriterion = 2.5f;
  state.experimentalError = 0.5f;
  state.activeCriterion = 2;
  state.activeError = 0.05f;
  state.loop = CellLoop::super;
  // With limit 2 the row shows 8, in line with the listing test whose super-cell loop of the same
  // limit goes through positions 1 to 8.
  state.determinantLimit = 2;
  showCurrentValues(state, console);
  EXPECT_EQ(screen().trimmedRow(15),
            std::string(19, ' ') + "2-Axis Criterium  : 2.50 Degree       Hard-Copy");
  EXPECT_EQ(screen().trimmedRow(17),
            std::string(19, ' ') + "Experimental Error: 0.50 Degree       DEBUG");
  EXPECT_EQ(screen().trimmedRow(19), std::string(19, ' ') + "SUPER Cell Loop   : 8,   DET= 2");
  EXPECT_EQ(screen().rowText(22), wholeRow(kHint));
  EXPECT_EQ(screen().colour(), 4);
}

// Lattice X shows the user matrix by rows from column 55, to the right of the cell.
TEST_F(CurrentValues, UserMatrixBlock) {
  // This field alone brings up both the letter in column 43 and the matrix block.
  state.lastCentring = Centring::X;
  // The values cover signs, fractions and a full field: each number takes six columns, so -10.00
  // follows 0.00 without a blank.
  state.userMatrix = matrixOf({-1, 0.5f, 0, 0, 1, 0, 2.25f, 0, -10});
  showCurrentValues(state, console);
  EXPECT_EQ(screen().rowText(7), placed({{28, "    C =   10.000"}, {60, "X-MATRIX"}}));
  EXPECT_EQ(screen().rowText(8), placed({{28, "ALPHA =    90.00"}, {60, "========"}}));
  EXPECT_EQ(screen().rowText(9), placed({{28, " BETA =    90.00"}, {55, " -1.00  0.50  0.00"}}));
  EXPECT_EQ(screen().rowText(10), placed({{28, "GAMMA =    90.00"}, {55, "  0.00  1.00  0.00"}}));
  EXPECT_EQ(screen().rowText(11), placed({{26, "LATTICE =        X"}, {55, "  2.25  0.00-10.00"}}));
  for (int r = 9; r <= 11; ++r) EXPECT_EQ(coloursOf(screen(), r, 55, 72), sameColour(14, 55, 72));
  EXPECT_EQ(coloursOf(screen(), 7, 60, 67), sameColour(14, 60, 67));
  // The block ends on row 11 and must not push the criteria down; their heading stays on row 13.
  EXPECT_EQ(screen().trimmedRow(12), "");
  EXPECT_EQ(screen().trimmedRow(13), std::string(26, ' ') + "CURRENT CRITERIA");
}

// Before the first run the lattice letter is empty: no letter and no X-matrix block.
TEST(CurrentValuesInTheProgram, BeforeAnyRun) {
  ProgramRun run;
  run.key("y");
  ASSERT_EQ(run.run(), 0) << run.errors();
  // No input is queued after y, so the last wait holds the screen that key led to.
  const Screen& screen = run.waits().back();
  EXPECT_EQ(screen.trimmedRow(3), std::string(19, ' ') + "CURRENT LATTICE PARAMETER VALUES");
  EXPECT_EQ(screen.rowText(5), placed({{28, "    A =   10.000"}}));
  // The whole row is compared, so this also proves that no X-MATRIX heading stands at column 60.
  EXPECT_EQ(screen.rowText(7), placed({{28, "    C =   10.000"}}));
  EXPECT_EQ(screen.rowText(10), placed({{28, "GAMMA =    90.00"}}));
  EXPECT_EQ(screen.rowText(11), placed({{26, "LATTICE ="}}));
  EXPECT_EQ(screen.rowText(22), wholeRow(kHint));
}

// After a run with lattice X and the identity as user matrix.
TEST(CurrentValuesInTheProgram, AfterARunWithLatticeX) {
  ProgramRun run;
  run.enterCell({"10", "10", "10", "90", "90", "90"}, "X");
  // The three empty lines leave the user matrix at the identity, as rows 9 to 11 show.
  run.lines({"", "", ""});
  run.key("y");
  ASSERT_EQ(run.run(), 0) << run.errors();
  const Screen& screen = run.waits().back();
  // Stops the test if another screen is showing, since the row checks below would then mean
  // nothing.
  ASSERT_EQ(screen.trimmedRow(3), std::string(19, ' ') + "CURRENT LATTICE PARAMETER VALUES");
  EXPECT_EQ(screen.rowText(7), placed({{28, "    C =   10.000"}, {60, "X-MATRIX"}}));
  EXPECT_EQ(screen.rowText(8), placed({{28, "ALPHA =    90.00"}, {60, "========"}}));
  EXPECT_EQ(screen.rowText(9), placed({{28, " BETA =    90.00"}, {55, "  1.00  0.00  0.00"}}));
  EXPECT_EQ(screen.rowText(10), placed({{28, "GAMMA =    90.00"}, {55, "  0.00  1.00  0.00"}}));
  EXPECT_EQ(screen.rowText(11), placed({{26, "LATTICE =        X"}, {55, "  0.00  0.00  1.00"}}));
}

}  // namespace
}  // namespace durnix
