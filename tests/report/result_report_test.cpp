// The result table: cells, stored matrix, transformation block, axes table, notes, colours.
#include "report/result_report.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/program_tables.h"
#include "support/cube_result.h"
#include "support/program_run.h"
#include "support/screen_checks.h"
#include "tables/test_data.h"

namespace durnix {
namespace {

using test_support::coloursOf;
using test_support::matrixOf;
using test_support::ProgramRun;
using test_support::sameColour;
using test_support::screenRows;
using test_support::wholeRow;

// Columns first..last of a row must all be in one colour.
struct ColourSpan {
  int row, first, last, colour;
};

void expectColours(const Screen& screen, std::initializer_list<ColourSpan> spans) {
  for (const ColourSpan& span : spans) {
    EXPECT_EQ(coloursOf(screen, span.row, span.first, span.last),
              sameColour(span.colour, span.first, span.last))
        << "row " << span.row << ", columns " << span.first << " to " << span.last;
  }
}

// The fields of one printed axis row, read back by their columns.
struct PrintedAxis {
  int number = 0;
  std::string length;
  int partners = 0;
  std::array<int, 3> direct{}, reciprocal{};
  int dot = 0;
  std::string delta;
  std::vector<int> angles;
};

PrintedAxis readAxisRow(const std::string& row, int axisCount) {
  auto field = [&](size_t column, size_t width) { return row.substr(column - 1, width); };
  PrintedAxis axis;
  axis.number = std::stoi(field(1, 1));
  axis.length = field(2, 8);
  axis.partners = std::stoi(field(10, 3));
  for (size_t k = 0; k < 3; ++k) {
    axis.direct[k] = std::stoi(field(13 + 3 * k, 3));
    axis.reciprocal[k] = std::stoi(field(24 + 3 * k, 3));
  }
  EXPECT_EQ(field(22, 2), "  ");
  EXPECT_EQ(field(33, 2), "  ");
  axis.dot = std::stoi(field(35, 2));
  axis.delta = field(37, 5);
  EXPECT_EQ(field(42, 2), "  ");
  for (size_t j = 0; j < static_cast<size_t>(axisCount); ++j) {
    axis.angles.push_back(std::stoi(field(44 + 4 * j, 4)));
  }
  return axis;
}

std::string fixed(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

const Screen* firstResultScreen(const std::vector<Screen>& waits) {
  for (const Screen& screen : waits) {
    if (screen.rowText(7).rfind(" === Transformation matrix", 0) == 0) return &screen;
  }
  return nullptr;
}

// The blank key at the first menu runs the start-up cell, the primitive cube of edge 10.
TEST(ResultScreen, PrimitiveCubeOfTheBlankKey) {
  ProgramRun run;
  run.key(" ");
  ASSERT_EQ(run.run(), 0) << run.errors();
  const Screen* found = firstResultScreen(run.waits());
  ASSERT_NE(found, nullptr);
  const Screen& screen = *found;

  EXPECT_EQ(screenRows(screen, 1, 7), R"(
             Latt   a       b       c     Alpha   Beta  Gamma    Volume
Input   Cell   P  10.000  10.000  10.000  90.00  90.00  90.00    1000.0
Reduced Cell   P  10.000  10.000  10.000  90.00  90.00  90.00    1000.0
Convent Cell  cP  10.000  10.000  10.000  90.00  90.00  90.00    1000.0

 === Transformation matrix: input (a,b,c) to conventional cell (a',b',c') ===
)");
  EXPECT_EQ(screenRows(screen, 11, 14), R"(
======  Based on 2-Fold Axes of Reduced Lattice  ======  (CRIT=  1.0; Nr= 9)
          AXES       ROWS         PRODUCTS        ANGLE WITH THE OTHER AXES
Nr    D    N   Direct Reciprocal Dot Delta    1   2   3   4   5   6   7   8   9
)");
  // The verdict of a result outside a test run is six blanks, printed in blinking light cyan;
  // the system name keeps its trailing blanks.
  EXPECT_EQ(screen.rowText(5),
            wholeRow("Convent Cell  cP  10.000  10.000  10.000  90.00  90.00  90.00    1000.0"
                     "      "));
  expectColours(screen, {
                            {2, 1, 71, 9},   {3, 1, 15, 9},   {3, 16, 71, 14},  {4, 1, 15, 9},
                            {4, 16, 71, 14}, {5, 1, 14, 9},   {5, 15, 71, 14},  {5, 72, 77, 27},
                            {7, 1, 77, 15},  {8, 1, 8, 7},    {8, 9, 23, 14},   {8, 24, 40, 7},
                            {8, 41, 55, 14}, {8, 56, 65, 7},  {8, 66, 75, 10},  {9, 66, 78, 10},
                            {10, 1, 8, 7},   {10, 9, 23, 14}, {10, 66, 79, 10}, {12, 1, 76, 15},
                            {13, 1, 75, 9},  {14, 1, 79, 9},
                        });

  // Nine axes, rows 15 to 23, each read back and checked against the geometry of the cube:
  // length 10 times the norm of the row, the same reciprocal row, index product u^2+v^2+w^2,
  // and angles folded into 90..180 from the printed rows themselves.
  std::vector<PrintedAxis> axes;
  for (int r = 15; r <= 23; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(screen.trimmedRow(r).size(), 79u);
    expectColours(screen, {{r, 1, 1, 9}, {r, 2, 79, 14}});
    axes.push_back(readAxisRow(screen.rowText(r), 9));
  }
  int fourFold = 0;
  for (size_t i = 0; i < axes.size(); ++i) {
    const PrintedAxis& axis = axes[i];
    SCOPED_TRACE("axis " + std::to_string(i + 1));
    EXPECT_EQ(axis.number, static_cast<int>(i + 1));
    const int norm2 = axis.direct[0] * axis.direct[0] + axis.direct[1] * axis.direct[1] +
                      axis.direct[2] * axis.direct[2];
    EXPECT_EQ(axis.length, fixed("%8.3f", 10 * std::sqrt(norm2)));
    EXPECT_EQ(axis.reciprocal, axis.direct);
    EXPECT_EQ(axis.dot, norm2);
    EXPECT_EQ(axis.delta, " 0.00");
    int perpendicular = 0;
    for (size_t j = 0; j < axes.size(); ++j) {
      const std::array<int, 3>& u = axis.direct;
      const std::array<int, 3>& v = axes[j].direct;
      const double dot = std::abs(u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
      const double lengths = std::sqrt(norm2) * std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      const double acute = std::acos(std::min(1.0, dot / lengths)) * 45 / std::atan(1.0);
      const int expected = i == j ? 0 : static_cast<int>(std::lround(180 - acute));
      EXPECT_EQ(axis.angles[j], expected) << "angle to axis " << j + 1;
      if (expected == 90) ++perpendicular;
    }
    EXPECT_EQ(axis.partners, perpendicular);
    if (norm2 == 1) ++fourFold;
  }
  EXPECT_EQ(fourFold, 3);

  // The matrices, worked out by hand: the reduction leaves the cube with b and c reversed
  // (rows (1,0,0), (0,-1,0), (0,0,-1)); the cubic setting takes axes 1, 2 and 3 of the list,
  // (0,1,0), (1,0,0) and (0,0,1) in reduced indices, as a', b', c' and negates c' because
  // their determinant is -1. In input indices that is a' = -b, b' = a, c' = c, a rotation:
  // its inverse is its transpose, so printed by columns the coordinate matrix shows the same
  // rows.
  ASSERT_EQ(axes[0].direct, (std::array<int, 3>{0, 1, 0}));
  ASSERT_EQ(axes[1].direct, (std::array<int, 3>{1, 0, 0}));
  ASSERT_EQ(axes[2].direct, (std::array<int, 3>{0, 0, 1}));
  EXPECT_EQ(screenRows(screen, 8, 10),
            R"((a')   ( 0.00-1.00 0.00) (a)    (x')   ( 0.00-1.00 0.00)  (x)    metrically
(b') = ( 1.00 0.00 0.00) (b)    (y') = ( 1.00 0.00 0.00)  (y)    cubic
(c')   ( 0.00 0.00 1.00) (c)    (z')   ( 0.00 0.00 1.00)  (z)    FOM: 0.00 Deg.
)");
}

// The five/six/seven orthorhombic cell with criterion 2: the axes table of the result.
TEST(ResultScreen, OrthorhombicCellWithCriterionTwo) {
  ProgramRun run;
  run.key("C");
  run.lines({"2", ""});
  run.enterCell({"5", "6", "7", "90", "90", "90"}, "P");
  ASSERT_EQ(run.run(), 0) << run.errors();
  const Screen* found = firstResultScreen(run.waits());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(screenRows(*found, 3, 18),
            R"(Input   Cell   P   5.000   6.000   7.000  90.00  90.00  90.00     210.0
Reduced Cell   P   5.000   6.000   7.000  90.00  90.00  90.00     210.0
Convent Cell  oP   5.000   6.000   7.000  90.00  90.00  90.00     210.0

 === Transformation matrix: input (a,b,c) to conventional cell (a',b',c') ===
(a')   ( 1.00 0.00 0.00) (a)    (x')   ( 1.00 0.00 0.00)  (x)    metrically
(b') = ( 0.00 1.00 0.00) (b)    (y') = ( 0.00 1.00 0.00)  (y)    orthorhombic
(c')   ( 0.00 0.00 1.00) (c)    (z')   ( 0.00 0.00 1.00)  (z)    FOM: 0.00 Deg.

======  Based on 2-Fold Axes of Reduced Lattice  ======  (CRIT=  2.0; Nr= 3)
          AXES       ROWS         PRODUCTS        ANGLE WITH THE OTHER AXES
Nr    D    N   Direct Reciprocal Dot Delta    1   2   3
1   5.000  2  1  0  0    1  0  0   1 0.00     0  90  90
2   6.000  2  0  1  0    0  1  0   1 0.00    90   0  90
3   7.000  2  0  0  1    0  0  1   1 0.00    90  90   0

)");
}

class ResultReport : public ::testing::Test, protected test_support::CubeResult {};

// The left matrix is cellTransform by rows, the right one transformInverse by columns; with a
// matrix that is not symmetric the two orders differ.
TEST_F(ResultReport, TransformationBlockShowsTheInverseByColumns) {
  view.result.transform = matrixOf({-1, 0.5f, 0, 0, 1, 0, 0, 0, 1});
  view.result.inverse = matrixOf({-1, 0.5f, 0, 0, 1, 0, 0, 0, 1});
  view.result.verdict = Verdict::pseudo;
  view.result.system = CrystalSystem::monoclinic;
  view.result.figureOfMerit = 0.125f;
  reportResult(view, console);
  EXPECT_EQ(screenRows(screen(), 1, 13), R"(
             Latt   a       b       c     Alpha   Beta  Gamma    Volume
Input   Cell   P  10.000  10.000  10.000  90.00  90.00  90.00    1000.0
Reduced Cell   P  10.000  10.000  10.000  90.00  90.00  90.00    1000.0
Convent Cell  mP  10.000  10.000  10.000  90.00  90.00  90.00    1000.0

 === Transformation matrix: input (a,b,c) to conventional cell (a',b',c') ===
(a')   (-1.00 0.50 0.00) (a)    (x')   (-1.00 0.00 0.00)  (x)    pseudo
(b') = ( 0.00 1.00 0.00) (b)    (y') = ( 0.50 1.00 0.00)  (y)    monoclinic
(c')   ( 0.00 0.00 1.00) (c)    (z')   ( 0.00 0.00 1.00)  (z)    FOM: 0.13 Deg.

       No 2-Fold Axes in Reduced Cell

)");
  EXPECT_EQ(screen().rowText(8).substr(65, 10), "pseudo    ");
  EXPECT_EQ(screen().rowText(9).substr(65, 12), "monoclinic  ");
  expectColours(screen(), {{8, 66, 75, 10}, {9, 66, 77, 10}});
}

// Row 6 for a cell loop of several matrices: label, position, matrix, determinant class; 75
// characters, so the transformation heading starts row 7 at column 1.
TEST_F(ResultReport, StoredMatrixLine) {
  // The matrices are the stored ones of the table.
  struct Case {
    CellLoop loop;
    int position, storedMatrix, determinantClass;
    const char* row6;
  } cases[] = {
      {CellLoop::super, 1, 16, 1,
       "SUPER TRANSF: 1 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  1.0)   DET = 1"},
      {CellLoop::sub, 2, 73, 2,
       "SUB   TRANSF: 2 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  0.5) 1/DET = 2"},
      {CellLoop::super, 25, 40, 4,
       "SUPER TRANSF:25 (  4.0  0.0  0.0/  3.0  1.0  0.0/  0.0  0.0  1.0)   DET = 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row6);
    view.loopMatrix =
        ResultView::LoopMatrix{c.loop, c.position, c.storedMatrix, c.determinantClass};
    reportResult(view, console);
    EXPECT_EQ(screen().rowText(6), wholeRow(c.row6));
    EXPECT_EQ(screen().trimmedRow(6).size(), 75u);
    EXPECT_EQ(screen().trimmedRow(7),
              " === Transformation matrix: input (a,b,c) to conventional cell (a',b',c') ===");
    EXPECT_EQ(screen().trimmedRow(8).substr(0, 8), "(a')   (");
    expectColours(screen(), {{6, 1, 13, 9},
                             {6, 14, 16, 10},
                             {6, 17, 17, 7},
                             {6, 18, 32, 10},
                             {6, 33, 33, 7},
                             {6, 34, 48, 10},
                             {6, 49, 49, 7},
                             {6, 50, 64, 10},
                             {6, 65, 65, 7},
                             {6, 66, 74, 9},
                             {6, 75, 75, 10},
                             {7, 1, 77, 15}});
  }
}

TEST_F(ResultReport, NoStoredMatrixLineForALoopOfOneMatrix) {
  view.loopMatrix.reset();
  reportResult(view, console);
  EXPECT_EQ(screen().trimmedRow(6), "");
  EXPECT_EQ(screen().trimmedRow(7),
            " === Transformation matrix: input (a,b,c) to conventional cell (a',b',c') ===");
}

TEST_F(ResultReport, UserMatrixLineForLatticeX) {
  view.inputCentring = Centring::X;
  view.userMatrix = TransformMatrix::identity();
  reportResult(view, console);
  const std::string row1 =
      "SPECIAL     X = (  1.00  0.00  0.00 /   0.00  1.00  0.00 /   0.00  0.00  1.00 )";
  EXPECT_EQ(row1.size(), 79u);
  EXPECT_EQ(screen().trimmedRow(1), row1);
  EXPECT_EQ(screen().trimmedRow(2),
            "             Latt   a       b       c     Alpha   Beta  Gamma    Volume");
  EXPECT_EQ(screen().trimmedRow(3).substr(0, 17), "Input   Cell   X ");
  expectColours(screen(), {{1, 1, 13, 14},
                           {1, 14, 17, 7},
                           {1, 18, 35, 14},
                           {1, 36, 38, 7},
                           {1, 39, 56, 14},
                           {1, 57, 59, 7},
                           {1, 60, 77, 14},
                           {1, 78, 79, 7}});
}

TEST_F(ResultReport, TestLineAndJudgedVerdict) {
  view.testNumber = 7;
  view.testLabel = paddedTestLabel(testRecord(7));
  view.testPassed = true;
  reportResult(view, console);
  ASSERT_EQ(view.testLabel.size(), 64u);
  EXPECT_EQ(screen().rowText(1), wholeRow("TEST: " + view.testLabel));
  expectColours(screen(), {{1, 1, 70, 11}, {5, 72, 77, 27}});
  EXPECT_EQ(screen().trimmedRow(5),
            "Convent Cell  cP  10.000  10.000  10.000  90.00  90.00  90.00    1000.0  O.K.");
  EXPECT_EQ(screen().trimmedRow(2),
            "             Latt   a       b       c     Alpha   Beta  Gamma    Volume");
}

// The notes of two lattice types, from row 19 below the axes table; no other combination
// prints one.
TEST_F(ResultReport, LatticeNotes) {
  const std::string mI1 = "      Note: an mI lattice may be transformed to standard mC.";
  const std::string mI2 =
      "            However here mI has a beta closer to 90 degrees in this case.";
  const std::string hR = "  Note: Rhombohedral cell in obverse setting on hexagonal axes";
  struct Case {
    Centring lattice;
    CrystalSystem system;
    std::string row19, row20;
  } cases[] = {
      {Centring::I, CrystalSystem::monoclinic, mI1, mI2},
      {Centring::R, CrystalSystem::trigonal, hR, ""},
      {Centring::R, CrystalSystem::hexagonal, hR, ""},
      {Centring::C, CrystalSystem::monoclinic, "", ""},
      {Centring::I, CrystalSystem::orthorhombic, "", ""},
      {Centring::P, CrystalSystem::hexagonal, "", ""},
      {Centring::R, CrystalSystem::cubic, "", ""},
  };
  setAxis(1, {0, 1, 0}, {0, 1, 0}, 6, 1, 0.2f, 0, {0});
  view.axesFound = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(systemName(c.system)) + " " + std::string(centringLetter(c.lattice)));
    view.result.centring = c.lattice;
    view.result.system = c.system;
    reportResult(view, console);
    EXPECT_EQ(screen().trimmedRow(15), "1   6.000  0  0  1  0    0  1  0   1 0.20     0");
    EXPECT_EQ(screen().trimmedRow(16), "");
    EXPECT_EQ(screen().trimmedRow(19), c.row19);
    EXPECT_EQ(screen().trimmedRow(20), c.row20);
    if (!c.row19.empty()) expectColours(screen(), {{19, 1, static_cast<int>(c.row19.size()), 15}});
    EXPECT_EQ(screen().trimmedRow(21), "");
  }
}

// Without axes in use: the message on row 12, no table and no note.
TEST_F(ResultReport, NoAxesMessage) {
  view.result.axes.clear();
  view.result.centring = Centring::I;
  view.result.system = CrystalSystem::monoclinic;
  reportResult(view, console);
  EXPECT_EQ(screen().rowText(12), wholeRow("       No 2-Fold Axes in Reduced Cell "));
  expectColours(screen(), {{12, 1, 38, 15}});
  for (int r = 13; r <= 25; ++r) EXPECT_EQ(screen().trimmedRow(r), "") << "row " << r;
  EXPECT_EQ(screen().row(), 13);
  EXPECT_EQ(screen().column(), 1);
}

// Values that do not fit their pictures: "%" and the plain form, the rest of the line moved.
TEST_F(ResultReport, ValuesThatDoNotFitThePicture) {
  view.inputCell.a = 1000;
  view.inputVolume = 12345678;
  reportResult(view, console);
  // The edge takes 7 columns instead of 8; the volume, seven significant digits in the plain
  // form, the width of that form.
  EXPECT_EQ(
      screen().rowText(3),
      wholeRow("Input   Cell   P %1000   10.000  10.000  90.00  90.00  90.00 %1.234568E+07 "));
  EXPECT_EQ(screen().trimmedRow(4),
            "Reduced Cell   P  10.000  10.000  10.000  90.00  90.00  90.00    1000.0");
}

}  // namespace
}  // namespace durnix
