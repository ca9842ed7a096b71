// The two-fold axes table: screen form with its criterion and count, listing form, colours.
#include "report/axes_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cube_result.h"
#include "support/listing_reader.h"
#include "support/screen_checks.h"

namespace durnix {
namespace {

using test_support::coloursOf;
using test_support::sameColour;
using test_support::screenRows;
using test_support::wholeRow;
using test_support::writtenLines;

// Checks the two-fold axes table in two forms: printed at the console cursor, and written as
// listing lines. Each test fills the shared view with axes, prints or writes the table, then
// compares whole rows, colours or the cursor with literal text. The number of axes in
// view.result.axes sets how many rows and angle columns appear, while view.axesFound only supplies
// the count in the title. The constructor sets the criterion to 2, so titles read 2.0 unless a
// test changes it first.
class AxesTable : public ::testing::Test, protected test_support::CubeResult {
 protected:
  AxesTable() { view.criterion = 2; }
  void printTable() { printAxesTable(view.result.axes, view.criterion, view.axesFound, console); }
};

// Three perpendicular axes of the orthorhombic cell 5, 6, 7 with criterion 2.
TEST_F(AxesTable, OrthorhombicExampleOnTheScreen) {
  setOrthorhombicAxes();
  printTable();
  EXPECT_EQ(screenRows(screen(), 1, 7),
            R"(======  Based on 2-Fold Axes of Reduced Lattice  ======  (CRIT=  2.0; Nr= 3)
          AXES       ROWS         PRODUCTS        ANGLE WITH THE OTHER AXES
Nr    D    N   Direct Reciprocal Dot Delta    1   2   3
1   5.000  2  1  0  0    1  0  0   1 0.00     0  90  90
2   6.000  2  0  1  0    0  1  0   1 0.00    90   0  90
3   7.000  2  0  0  1    0  0  1   1 0.00    90  90   0

)");
  EXPECT_EQ(screen().trimmedRow(1).size(), 76u);
  EXPECT_EQ(screen().trimmedRow(2).size(), 75u);
  // Colour runs in three steps: 15 for the title, 9 for the two heading lines, 14 for the axis
  // rows. The row number in column 1 still has the heading's 9, because the change to 14 takes
  // effect from column 2.
  EXPECT_EQ(coloursOf(screen(), 1, 1, 76), sameColour(15, 1, 76));
  EXPECT_EQ(coloursOf(screen(), 2, 1, 75), sameColour(9, 1, 75));
  EXPECT_EQ(coloursOf(screen(), 3, 1, 55), sameColour(9, 1, 55));
  for (int r = 4; r <= 6; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(screen().cell(r, 1).colour, 9);
    EXPECT_EQ(coloursOf(screen(), r, 2, 55), sameColour(14, 2, 55));
  }
  EXPECT_EQ(screen().colour(), 14);
  // Three heading lines and three axis rows leave the cursor at the start of row 7, ready for
  // whatever prints next.
  EXPECT_EQ(screen().row(), 7);
  EXPECT_EQ(screen().column(), 1);
}

TEST_F(AxesTable, PrintsFromTheCursor) {
  setOrthorhombicAxes();
  console.moveTo(12, 1);
  printTable();
  EXPECT_EQ(screen().trimmedRow(11), "");
  EXPECT_EQ(screen().trimmedRow(12).substr(0, 6), "======");
  // Starting at row 12, the third axis lands on 12 + 3 heading lines + 2 = 17.
  EXPECT_EQ(screen().trimmedRow(17), "3   7.000  2  0  0  1    0  0  1   1 0.00    90  90   0");
}

// One lone axis: a single angle column, partner count 0, index product 2.
TEST_F(AxesTable, OneAxis) {
  // The argument order differs from the column order: the partner count 0 comes after the
  // deviation here but is shown under N, right after the length 7.071.
  setAxis(1, {1, 1, 0}, {1, 1, 0}, 7.071f, 2, 0.5f, 0, {0});
  view.result.axes.resize(1);
  view.axesFound = 1;
  printTable();
  EXPECT_EQ(screenRows(screen(), 1, 5),
            R"(======  Based on 2-Fold Axes of Reduced Lattice  ======  (CRIT=  2.0; Nr= 1)
          AXES       ROWS         PRODUCTS        ANGLE WITH THE OTHER AXES
Nr    D    N   Direct Reciprocal Dot Delta    1
1   7.071  0  1  1  0    1  1  0   2 0.50     0

)");
}

// Nine axes: nine angle columns, every row 79 characters on one screen row.
TEST_F(AxesTable, NineAxesFitOneRowEach) {
  for (int i = 1; i <= 9; ++i) {
    std::vector<float> angles(9, 180);
    // An axis makes an angle of 0 with itself, so the zeros run down the diagonal of the angle
    // columns.
    angles[static_cast<size_t>(i - 1)] = 0;
    setAxis(i, {-1, -2, -3}, {-3, -2, -1}, 123.456f, 2, 1.234f, 8, angles);
  }
  view.result.axes.resize(9);
  view.axesFound = 12;
  printTable();
  EXPECT_EQ(screen().trimmedRow(3),
            "Nr    D    N   Direct Reciprocal Dot Delta    1   2   3   4   5   6   7   8   9");
  EXPECT_EQ(screen().trimmedRow(4),
            "1 123.456  8 -1 -2 -3   -3 -2 -1   2 1.23     0 180 180 180 180 180 180 180 180");
  EXPECT_EQ(screen().trimmedRow(12),
            "9 123.456  8 -1 -2 -3   -3 -2 -1   2 1.23   180 180 180 180 180 180 180 180   0");
  // The text up to Delta and its blank takes 43 characters and each angle column 4, so nine axes
  // give 43 + 9 * 4 = 79.
  for (int r = 3; r <= 12; ++r) EXPECT_EQ(screen().trimmedRow(r).size(), 79u) << "row " << r;
  EXPECT_EQ(screen().trimmedRow(13), "");
  EXPECT_EQ(screen().row(), 13);
}

// The count of pairs found and the deviation through their pictures.
TEST_F(AxesTable, NumbersThroughThePictures) {
  struct Case {
    int16_t found;
    float delta;
    const char* row1;
    const char* row4;
  } cases[] = {
      {99, 0.004f, "======  Based on 2-Fold Axes of Reduced Lattice  ======  (CRIT=  2.0; Nr=99)",
       "1   5.000  2  1  0  0    1  0  0   1 0.00     0  90  90"},
      {100, 0.016f,
       "======  Based on 2-Fold Axes of Reduced Lattice  ======  (CRIT=  2.0; Nr=%100 )",
       "1   5.000  2  1  0  0    1  0  0   1 0.02     0  90  90"},
  };
  setOrthorhombicAxes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row1);
    view.axesFound = c.found;
    view.result.axes[0].deviation = c.delta;
    // Printing starts at the cursor, which the previous case left on row 7; without the clear the
    // second table would miss the rows checked below.
    console.clear();
    printTable();
    EXPECT_EQ(screen().trimmedRow(1), c.row1);
    // The count 100 overflows its two positions and prints as %100 with a trailing blank, making
    // the title 79 characters; the ten blanks show that row 2 still starts cleanly.
    EXPECT_EQ(screen().trimmedRow(2).substr(0, 10), "          ");
    EXPECT_EQ(screen().trimmedRow(4), c.row4);
  }
}

TEST_F(AxesTable, CriterionInForce) {
  setOrthorhombicAxes();
  view.criterion = 0.5f;
  printTable();
  EXPECT_EQ(screen().trimmedRow(1),
            "======  Based on 2-Fold Axes of Reduced Lattice  ======  (CRIT=  0.5; Nr= 3)");
}

// With no axes (the debug pause) only the heading lines; the colour stays light blue.
TEST_F(AxesTable, NoAxesOnTheScreen) {
  view.result.axes.resize(0);
  view.axesFound = 0;
  printTable();
  EXPECT_EQ(screen().rowText(3), wholeRow("Nr    D    N   Direct Reciprocal Dot Delta "));
  EXPECT_EQ(screen().trimmedRow(4), "");
  // The change to 14 comes with the first axis row, so an empty table never reaches it.
  EXPECT_EQ(screen().colour(), 9);
  EXPECT_EQ(screen().row(), 4);
}

TEST_F(AxesTable, ListingForm) {
  setOrthorhombicAxes();
  const std::vector<std::string> lines =
      writtenLines([&](ListingFile& listing) { writeAxesTable(view.result.axes, listing); });
  const std::vector<std::string> expected = {
      "    ======  Based on 2-Fold Axes of Reduced Lattice  ======",
      "          AXES       ROWS         PRODUCTS        ANGLES WITH THE OTHER AXES",
      "Nr    D    N   Direct Reciprocal Dot Delta    1   2   3 ",
      "1   5.000  2  1  0  0    1  0  0   1 0.00     0  90  90",
      "2   6.000  2  0  1  0    0  1  0   1 0.00    90   0  90",
      "3   7.000  2  0  0  1    0  0  1   1 0.00    90  90   0",
  };
  // Compared untrimmed: the column heading ends in a blank after the last axis number, and the
  // title carries neither criterion nor count.
  EXPECT_EQ(lines, expected);
  // Stops the test here on a wrong count, since the checks below index up to lines[5].
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1].size(), 76u);
  // The rows are the screen rows.
  printTable();
  // Listing lines count from 0 and screen rows from 1, so screen row 4 matches lines[3].
  for (int r = 4; r <= 6; ++r) EXPECT_EQ(lines[static_cast<size_t>(r - 1)], screen().trimmedRow(r));
}

TEST_F(AxesTable, ListingFormWithoutAxes) {
  view.result.axes.resize(0);
  const std::vector<std::string> lines =
      writtenLines([&](ListingFile& listing) { writeAxesTable(view.result.axes, listing); });
  const std::vector<std::string> expected = {
      "    ======  Based on 2-Fold Axes of Reduced Lattice  ======",
      "          AXES       ROWS         PRODUCTS        ANGLES WITH THE OTHER AXES",
      "Nr    D    N   Direct Reciprocal Dot Delta  ",
  };
  // With no angle columns, the heading's closing blank follows the one after Delta, hence two
  // blanks at the end.
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace durnix
