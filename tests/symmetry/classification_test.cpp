// Crystal system, conventional axes and centring from the two-fold axes of reduced cells.
#include "symmetry/classification.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "symmetry/conventional_cell.h"
#include "symmetry_fixture.h"

namespace durnix {
namespace {

using namespace symmetry_testing;

using ClassifyAxes = SymmetryTest;

std::array<int, 3> rowOf(const Matrix3& m, int i) {
  return {static_cast<int>(std::lround(m(i, 1))), static_cast<int>(std::lround(m(i, 2))),
          static_cast<int>(std::lround(m(i, 3)))};
}

std::array<int, 3> directRow(const TwoFoldAxis& axis) {
  return {static_cast<int>(std::lround(axis.direct[0])),
          static_cast<int>(std::lround(axis.direct[1])),
          static_cast<int>(std::lround(axis.direct[2]))};
}

std::array<int, 3> negated(std::array<int, 3> row) {
  for (int& x : row) x = -x;
  return row;
}

bool sameLine(const std::array<int, 3>& x, const std::array<int, 3>& y) {
  return x == y || x == negated(y);
}

// Scalar product of rows i and j of `m` in the metric `g`.
double metricDot(const MetricTensor& g, const Matrix3& m, int i, int j) {
  double sum = 0;
  for (int p = 1; p <= 3; ++p) {
    for (int q = 1; q <= 3; ++q) sum += static_cast<double>(m(i, p)) * g(p, q) * m(j, q);
  }
  return sum;
}

// Angle in degrees between rows i and j of `m` in the metric `g`.
double rowAngle(const MetricTensor& g, const Matrix3& m, int i, int j) {
  const double c = metricDot(g, m, i, j) / std::sqrt(metricDot(g, m, i, i) * metricDot(g, m, j, j));
  return std::acos(c) * 180 / std::numbers::pi;
}

int determinantOf(const std::array<int, 3>& r1, const std::array<int, 3>& r2,
                  const std::array<int, 3>& r3) {
  return r1[0] * (r2[1] * r3[2] - r2[2] * r3[1]) - r1[1] * (r2[0] * r3[2] - r2[2] * r3[0]) +
         r1[2] * (r2[0] * r3[1] - r2[1] * r3[0]);
}

double determinantOf(const Matrix3& m) {
  auto row = [&](int i) { return std::array<double, 3>{m(i, 1), m(i, 2), m(i, 3)}; };
  const auto r1 = row(1), r2 = row(2), r3 = row(3);
  return r1[0] * (r2[1] * r3[2] - r2[2] * r3[1]) - r1[1] * (r2[0] * r3[2] - r2[2] * r3[0]) +
         r1[2] * (r2[0] * r3[1] - r2[1] * r3[0]);
}

void expectCellNear(const CellParameters& actual, const CellParameters& expected) {
  EXPECT_NEAR(actual.a, expected.a, 2e-3);
  EXPECT_NEAR(actual.b, expected.b, 2e-3);
  EXPECT_NEAR(actual.c, expected.c, 2e-3);
  EXPECT_NEAR(actual.alpha, expected.alpha, 1e-2);
  EXPECT_NEAR(actual.beta, expected.beta, 1e-2);
  EXPECT_NEAR(actual.gamma, expected.gamma, 1e-2);
}

// Hexagonal axes of the rhombohedral lattice with edge 6 and angle 80 degrees.
const double kRhombA = 6 * std::sqrt(2 - 2 * std::cos(80 * std::numbers::pi / 180));
const double kRhombC = 6 * std::sqrt(3 + 6 * std::cos(80 * std::numbers::pi / 180));

// The first pass of the descent on the reduced cells of known lattices: one result, metrical,
// with the conventional cell of the lattice.
TEST_F(ClassifyAxes, KnownLatticesGiveTheirConventionalCells) {
  using enum CrystalSystem;
  struct Case {
    const char* name;
    CellParameters cell;
    Centring centring;
    int axes;
    CrystalSystem system;
    const char* systemLetter;
    const char* lattice;
    CellParameters conventional;
    int determinant;  // |det| of the conventional axes in the reduced cell
  } cases[] = {
      {"cubic P", cellOf(10, 10, 10, 90, 90, 90), P, 9, cubic, "c", "P",
       cellOf(10, 10, 10, 90, 90, 90), 1},
      {"cubic I", cellOf(10, 10, 10, 90, 90, 90), I, 9, cubic, "c", "I",
       cellOf(10, 10, 10, 90, 90, 90), 2},
      {"cubic F", cellOf(10, 10, 10, 90, 90, 90), F, 9, cubic, "c", "F",
       cellOf(10, 10, 10, 90, 90, 90), 4},
      {"hexagonal", cellOf(5, 5, 8, 90, 90, 120), P, 7, hexagonal, "h", "P",
       cellOf(5, 5, 8, 90, 90, 120), 1},
      {"tetragonal P", cellOf(5, 5, 7, 90, 90, 90), P, 5, tetragonal, "t", "P",
       cellOf(5, 5, 7, 90, 90, 90), 1},
      {"tetragonal I", cellOf(5, 5, 9, 90, 90, 90), I, 5, tetragonal, "t", "I",
       cellOf(5, 5, 9, 90, 90, 90), 2},
      {"orthorhombic P", cellOf(5, 6, 7, 90, 90, 90), P, 3, orthorhombic, "o", "P",
       cellOf(5, 6, 7, 90, 90, 90), 1},
      {"orthorhombic P, axes given longest first", cellOf(7, 6, 5, 90, 90, 90), P, 3, orthorhombic,
       "o", "P", cellOf(5, 6, 7, 90, 90, 90), 1},
      {"orthorhombic A", cellOf(5, 6, 7, 90, 90, 90), A, 3, orthorhombic, "o", "A",
       cellOf(5, 6, 7, 90, 90, 90), 2},
      // Centred on the face of the shortest and the longest axis.
      {"orthorhombic B", cellOf(5, 6, 7, 90, 90, 90), B, 3, orthorhombic, "o", "B",
       cellOf(5, 6, 7, 90, 90, 90), 2},
      {"orthorhombic B given as C on axes 7, 5, 6", cellOf(7, 5, 6, 90, 90, 90), C, 3, orthorhombic,
       "o", "B", cellOf(5, 6, 7, 90, 90, 90), 2},
      {"orthorhombic C", cellOf(5, 6, 7, 90, 90, 90), C, 3, orthorhombic, "o", "C",
       cellOf(5, 6, 7, 90, 90, 90), 2},
      {"orthorhombic I", cellOf(5, 6, 7, 90, 90, 90), I, 3, orthorhombic, "o", "I",
       cellOf(5, 6, 7, 90, 90, 90), 2},
      {"orthorhombic F", cellOf(5, 6, 7, 90, 90, 90), F, 3, orthorhombic, "o", "F",
       cellOf(5, 6, 7, 90, 90, 90), 4},
      {"trigonal from the rhombohedron", cellOf(6, 6, 6, 80, 80, 80), P, 3, trigonal, "h", "R",
       cellOf(kRhombA, kRhombA, kRhombC, 90, 90, 120), 3},
      {"trigonal given on hexagonal axes", cellOf(kRhombA, kRhombA, kRhombC, 90, 90, 120), R, 3,
       trigonal, "h", "R", cellOf(kRhombA, kRhombA, kRhombC, 90, 90, 120), 3},
      {"monoclinic P", cellOf(5, 6, 7, 90, 100, 90), P, 1, monoclinic, "m", "P",
       cellOf(5, 6, 7, 90, 100, 90), 1},
      {"monoclinic C", cellOf(5, 6, 7, 90, 100, 90), C, 1, monoclinic, "m", "C",
       cellOf(5, 6, 7, 90, 100, 90), 2},
      // The A setting is turned into C: a' and c' exchanged, b' reversed, beta' kept.
      {"monoclinic A", cellOf(5, 6, 7, 90, 100, 90), A, 1, monoclinic, "m", "C",
       cellOf(7, 6, 5, 90, 100, 90), 2},
      {"monoclinic I stays I", cellOf(5, 6, 7, 90, 100, 90), I, 1, monoclinic, "m", "I",
       cellOf(5, 6, 7, 90, 100, 90), 2},
      {"triclinic", cellOf(5.1, 6.3, 7.7, 81, 73, 67), P, 0, triclinic, "a", "P",
       cellOf(5.1, 6.3, 7.7, 81, 73, 67), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(searchCell(c.cell, c.centring));
    ASSERT_EQ(axes.count, c.axes);
    descendRecorded();
    ASSERT_EQ(record.passes.size(), 1u) << "a metrical first result ends the descent";
    ASSERT_EQ(record.results.size(), 1u);
    EXPECT_EQ(record.passes[0].result, 0);
    EXPECT_EQ(record.passes[0].axes.size(), static_cast<size_t>(c.axes));
    const ClassificationResult& r = record.results[0];
    EXPECT_EQ(r.system, c.system);
    EXPECT_EQ(systemLetter(r.system), c.systemLetter);
    EXPECT_EQ(centringLetter(r.centring), c.lattice);
    expectCellNear(r.cell, c.conventional);
    EXPECT_NEAR(std::fabs(determinantOf(r.axisMatrix)), c.determinant, 1e-4);
    EXPECT_GT(determinantOf(r.axisMatrix), 0) << "left-handed conventional axes";
    EXPECT_EQ(r.axisMatrix, conventional.matrix) << "the axes carried on";
    EXPECT_EQ(r.volume, cellVolume(r.cell));
    EXPECT_NEAR(r.volume, c.determinant * static_cast<double>(record.reducedVolume),
                1e-4 * record.reducedVolume);
    EXPECT_EQ(r.verdict, Verdict::metric);
    EXPECT_LE(r.figureOfMerit, lattice.error);
    EXPECT_EQ(r.axes.size(), static_cast<size_t>(c.axes));
    // The inverse undoes the transformation input -> conventional.
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        double sum = 0;
        for (int k = 1; k <= 3; ++k)
          sum += static_cast<double>(r.transform(i, k)) * r.inverse(k, j);
        EXPECT_NEAR(sum, i == j ? 1 : 0, 1e-5) << i << j;
      }
    }
  }
}

TEST_F(ClassifyAxes, CubicAxesAreTheFourFoldAxesInListOrder) {
  ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(10, 10, 10, 90, 90, 90), P));
  descendRecorded();
  ASSERT_EQ(record.passes.size(), 1u);
  ASSERT_EQ(record.results.size(), 1u);
  std::vector<std::array<int, 3>> fourFold;
  for (const TwoFoldAxis& a : record.passes[0].axes) {
    if (a.partners == 4) fourFold.push_back(directRow(a));
  }
  ASSERT_EQ(fourFold.size(), 3u);
  const Matrix3& m = record.results[0].axisMatrix;
  EXPECT_EQ(rowOf(m, 1), fourFold[0]);
  EXPECT_EQ(rowOf(m, 2), fourFold[1]);
  EXPECT_TRUE(sameLine(rowOf(m, 3), fourFold[2]));
  EXPECT_NEAR(determinantOf(m), 1, 1e-6);
  for (const auto& row : fourFold) {
    const bool cubeAxis = row == std::array<int, 3>{0, 0, 1} ||
                          row == std::array<int, 3>{0, 1, 0} || row == std::array<int, 3>{1, 0, 0};
    EXPECT_TRUE(cubeAxis) << row[0] << row[1] << row[2];
  }
}

// c' is reversed exactly when the first three four-fold axes in list order form a
// left-handed set; exchanging the first two records turns the handedness round.
TEST_F(ClassifyAxes, CubicThirdAxisIsReversedForALeftHandedSet) {
  for (const bool exchanged : {false, true}) {
    SCOPED_TRACE(exchanged ? "first two axes exchanged" : "axes as sorted");
    ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(10, 10, 10, 90, 90, 90), P));
    ASSERT_NO_FATAL_FAILURE(takeFirstPass());
    if (exchanged) std::swap(axis(1), axis(2));  // all 22 fields, angles included
    const auto r1 = directRow(axis(1)), r2 = directRow(axis(2)), r3 = directRow(axis(3));
    classifyPass();
    ASSERT_EQ(record.results.size(), 1u);
    const Matrix3& m = conventional.matrix;
    EXPECT_EQ(record.results[0].axisMatrix, m);
    EXPECT_EQ(rowOf(m, 1), r1);
    EXPECT_EQ(rowOf(m, 2), r2);
    EXPECT_EQ(rowOf(m, 3), determinantOf(r1, r2, r3) > 0 ? r3 : negated(r3));
    EXPECT_NEAR(conventional.matrix.determinant(), 1, 1e-6);
  }
}

TEST_F(ClassifyAxes, HexagonalAxesMeetAtOneHundredTwentyDegrees) {
  ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(5, 5, 8, 90, 90, 120), P));
  const MetricTensor reduced = reducedMetric;
  descendRecorded();
  ASSERT_EQ(record.results.size(), 1u);
  // The in-plane axes of length 5, in list order.
  std::vector<std::array<int, 3>> shortInPlane;
  for (const TwoFoldAxis& a : record.passes[0].axes) {
    if (a.partners == 2 && std::fabs(a.length - 5) < 1e-3) shortInPlane.push_back(directRow(a));
  }
  ASSERT_EQ(shortInPlane.size(), 3u);
  const Matrix3& m = record.results[0].axisMatrix;
  EXPECT_TRUE(sameLine(rowOf(m, 3), {0, 0, 1}));
  EXPECT_EQ(rowOf(m, 1), shortInPlane[0]);
  EXPECT_TRUE(sameLine(rowOf(m, 2), shortInPlane[1]));
  EXPECT_NEAR(rowAngle(reduced, m, 1, 2), 120, 0.01);
  EXPECT_GT(determinantOf(m), 0);
}

// a' and b' are axes 1 and 3 of the list (axis 2 is not used), c' is [1 1 1] scaled to
// determinant 3, and the setting is obverse: reversing the sense of the first axis gives the
// reverse setting first, which the rotation about c' turns round.
TEST_F(ClassifyAxes, TrigonalAxesAreScaledToDeterminantThreeInTheObverseSetting) {
  for (const int sense : {1, -1}) {
    SCOPED_TRACE(sense == 1 ? "axes as found" : "first axis reversed");
    ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(6, 6, 6, 80, 80, 80), P));
    const MetricTensor reduced = reducedMetric;
    ASSERT_NO_FATAL_FAILURE(takeFirstPass());
    for (float& v : axis(1).direct) v = static_cast<float>(sense) * v;
    for (float& v : axis(1).unitVector) v = static_cast<float>(sense) * v;
    const auto first = directRow(axis(1)), third = directRow(axis(3));
    classifyPass();
    ASSERT_EQ(record.results.size(), 1u);
    EXPECT_EQ(record.results[0].centring, Centring::R);
    EXPECT_EQ(record.results[0].system, CrystalSystem::trigonal);
    const Matrix3& m = conventional.matrix;
    EXPECT_EQ(conventional.matrix.determinant(), 3);
    EXPECT_TRUE(sameLine(rowOf(m, 1), first));
    EXPECT_TRUE(sameLine(rowOf(m, 2), third));
    EXPECT_TRUE(sameLine(rowOf(m, 3), {1, 1, 1}));
    EXPECT_NEAR(rowAngle(reduced, m, 1, 2), 120, 0.01);
    // 2a' + b' + c' divisible by 3: (2/3, 1/3, 1/3) is a lattice translation.
    EXPECT_EQ(centringResidue(conventional.matrix, {2, 1, 1}, 3), 0);
    expectCellNear(record.results[0].cell, cellOf(kRhombA, kRhombA, kRhombC, 90, 90, 120));
  }
}

TEST_F(ClassifyAxes, MonoclinicAxesAreTheUniqueAxisAndTheTwoShortestRowsAcross) {
  ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(5, 6, 7, 90, 100, 90), P));
  descendRecorded();
  ASSERT_EQ(record.results.size(), 1u);
  const Matrix3& m = record.results[0].axisMatrix;
  EXPECT_EQ(rowOf(m, 1), (std::array<int, 3>{1, 0, 0}));
  EXPECT_EQ(rowOf(m, 2), (std::array<int, 3>{0, 1, 0}));
  EXPECT_EQ(rowOf(m, 3), (std::array<int, 3>{0, 0, 1}));
  EXPECT_NEAR(record.results[0].cell.beta, 100, 1e-2);
}

// With an acute input angle the second shortest row across the unique axis is reversed, so
// that beta' is obtuse.
TEST_F(ClassifyAxes, MonoclinicBetaIsMadeObtuse) {
  ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(5, 6, 7, 90, 80, 90), P));
  ASSERT_EQ(axes.count, 1);
  descendRecorded();
  ASSERT_EQ(record.results.size(), 1u);
  const ClassificationResult& r = record.results[0];
  EXPECT_EQ(r.system, CrystalSystem::monoclinic);
  expectCellNear(r.cell, cellOf(5, 6, 7, 90, 100, 90));
  EXPECT_GT(determinantOf(r.axisMatrix), 0);
}

// The six-fold axis of a hexagonal cell taken alone as the unique axis: three rows across it
// have the same length 5. The first of them in the list becomes a', the second c'.
TEST_F(ClassifyAxes, MonoclinicRowsOfEqualLengthAreTakenInListOrder) {
  ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(5, 5, 8, 90, 90, 120), P));
  ASSERT_NO_FATAL_FAILURE(
      removeAxes({{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, -1, 0}, {1, 2, 0}, {2, 1, 0}}));
  ASSERT_EQ(directRow(axis(1)), (std::array<int, 3>{0, 0, 1}));
  // Rows 4 [0 1 0], 19 [1 0 0] and 24 [1 1 0] of the list, all of length 5 to the last bit.
  ASSERT_EQ(lattice.rows.rows[4], (LatticeRow{0, 1, 0}));
  ASSERT_EQ(lattice.rows.rows[19], (LatticeRow{1, 0, 0}));
  ASSERT_EQ(lattice.rows.rows[24], (LatticeRow{1, 1, 0}));
  ASSERT_EQ(lattice.rows.length[4], lattice.rows.length[19]);
  ASSERT_EQ(lattice.rows.length[4], lattice.rows.length[24]);
  descendRecorded();
  ASSERT_EQ(record.passes.size(), 1u);
  ASSERT_EQ(record.results.size(), 1u);
  const Matrix3& m = record.results[0].axisMatrix;
  EXPECT_EQ(rowOf(m, 1), (std::array<int, 3>{0, 1, 0}));
  EXPECT_TRUE(sameLine(rowOf(m, 2), {0, 0, 1}));
  EXPECT_TRUE(sameLine(rowOf(m, 3), {1, 0, 0}));
  EXPECT_NEAR(record.results[0].cell.beta, 120, 1e-2);
}

TEST_F(ClassifyAxes, MonoclinicAToCExchangesTheAxesAndReversesB) {
  ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(5, 6, 7, 90, 100, 90), A));
  descendRecorded();
  ASSERT_EQ(record.results.size(), 1u);
  const ClassificationResult& r = record.results[0];
  EXPECT_EQ(r.centring, Centring::C);
  // The final setting is C-centred and not A-centred.
  EXPECT_EQ(centringResidue(r.axisMatrix, {1, 1, 0}, 2), 0);
  EXPECT_NE(centringResidue(r.axisMatrix, {0, 1, 1}, 2), 0);
  // b' is the unique axis reversed: in input axes, -b.
  EXPECT_NEAR(r.transform(2, 1), 0, 1e-6);
  EXPECT_NEAR(r.transform(2, 2), -1, 1e-6);
  EXPECT_NEAR(r.transform(2, 3), 0, 1e-6);
  // a' is the input c, c' the input a.
  EXPECT_NEAR(r.transform(1, 3), 1, 1e-6);
  EXPECT_NEAR(r.transform(3, 1), 1, 1e-6);
}

TEST_F(ClassifyAxes, TriclinicSettingIsTheIdentity) {
  ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(5.1, 6.3, 7.7, 81, 73, 67), P));
  conventional.matrix = Matrix3{};
  descendRecorded();
  ASSERT_EQ(record.results.size(), 1u);
  const ClassificationResult& r = record.results[0];
  EXPECT_EQ(r.axisMatrix, Matrix3::identity());
  EXPECT_TRUE(r.axes.empty());
  expectCellNear(r.cell, record.reducedCell);
  EXPECT_EQ(r.transform, record.reductionMatrix);
  EXPECT_EQ(r.figureOfMerit, 0.0f);
}

// Sets of axes that do not fit their count give no result.
TEST_F(ClassifyAxes, InconsistentAxisSetsAreRejected) {
  struct Case {
    const char* name;
    CellParameters cell;
    std::vector<std::array<int, 3>> removed;
    int axes;
    CrystalSystem system;
    // Partner counts that make the set inconsistent, or none when the angle does.
    std::vector<std::pair<std::array<int, 3>, int>> partners;
  } cases[] = {
      // [0 0 1] keeps only [1 0 0], [0 1 0] and [1 -1 0] as partners.
      {"seven axes, one with three partners",
       cellOf(10, 10, 10, 90, 90, 90),
       {{1, 1, 0}, {1, 0, 1}},
       7,
       CrystalSystem::hexagonal,
       {{{0, 0, 1}, 3}}},
      // The counts fit (4, 2, 2, 2, 2), but the two shortest secondary axes meet at 60.
      {"five axes whose first secondary axes meet at 60 degrees",
       cellOf(5, 5, 8, 90, 90, 120),
       {{1, 1, 0}, {1, -1, 0}},
       5,
       CrystalSystem::tetragonal,
       {{{0, 0, 1}, 4}, {{1, 0, 0}, 2}, {{0, 1, 0}, 2}, {{1, 2, 0}, 2}, {{2, 1, 0}, 2}}},
      // Angles 90, 120 and 135: not trigonal, and [0 1 0] has one partner only.
      {"three axes not mutually perpendicular",
       cellOf(10, 10, 10, 90, 90, 90),
       {{0, 0, 1}, {1, 0, 0}, {0, 1, 1}, {0, 1, -1}, {1, 1, 0}, {1, 0, 1}},
       3,
       CrystalSystem::orthorhombic,
       {{{0, 1, 0}, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(searchCell(c.cell, P));
    ASSERT_NO_FATAL_FAILURE(removeAxes(c.removed));
    ASSERT_EQ(axes.count, c.axes);
    ASSERT_NO_FATAL_FAILURE(takeFirstPass());
    ASSERT_EQ(axes.count, c.axes);
    for (const auto& [row, count] : c.partners) {
      EXPECT_EQ(axis(axisNumber(row[0], row[1], row[2])).partners, count);
    }
    figureOfMerit = 0.004f;
    const PassOutcome outcome = classifyPass();
    EXPECT_TRUE(record.results.empty());
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_EQ(outcome.figureOfMerit, lattice.criterion);
  }
}

// Nine axes must hold exactly three with four perpendicular partners; otherwise the pass
// ends without a result and the figure of merit stays.
TEST_F(ClassifyAxes, CubicSetWithoutExactlyThreeFourFoldAxesGivesNoResult) {
  struct Case {
    const char* name;
    float criterion;  // for the partner counts
    bool fourthFourFold;
  } cases[] = {
      // Within 50 degrees of 90 every angle of the set (90, 120, 135) counts.
      {"no axis with four partners", 50, false},
      // The counts of a cube, but one face diagonal given four partners as well.
      {"four axes with four partners", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(10, 10, 10, 90, 90, 90), P));
    setCriteria(c.criterion, 0.1);
    ASSERT_NO_FATAL_FAILURE(takeFirstPass());
    ASSERT_EQ(axes.count, 9);
    if (c.fourthFourFold) {
      ASSERT_EQ(axis(9).partners, 2);
      axis(9).partners = 4;
    }
    int fourFold = 0;
    for (int j = 1; j <= 9; ++j) fourFold += axis(j).partners == 4 ? 1 : 0;
    ASSERT_NE(fourFold, 3);
    figureOfMerit = 0.004f;
    const PassOutcome outcome = classifyPass();
    EXPECT_TRUE(record.results.empty());
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_EQ(outcome.figureOfMerit, 0.004f);
  }
}

// In the hexagonal and tetragonal settings every axis needs 2 or n - 1 partners: a single
// secondary axis with three partners spoils an otherwise consistent set.
TEST_F(ClassifyAxes, SecondaryAxisWithThreePartnersIsRejected) {
  struct Case {
    const char* name;
    CellParameters cell;
    int axes;
  } cases[] = {
      {"hexagonal", cellOf(5, 5, 8, 90, 90, 120), 7},
      {"tetragonal", cellOf(5, 5, 7, 90, 90, 90), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(searchCell(c.cell, P));
    ASSERT_EQ(axes.count, c.axes);
    ASSERT_NO_FATAL_FAILURE(takeFirstPass());
    ASSERT_EQ(axis(c.axes).partners, 2);
    axis(c.axes).partners = 3;
    figureOfMerit = 0.004f;
    const PassOutcome outcome = classifyPass();
    EXPECT_TRUE(record.results.empty());
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_EQ(outcome.figureOfMerit, lattice.criterion);
  }
}

TEST_F(ClassifyAxes, CountsWithoutASystemGiveNoResult) {
  setCriteria(27, 0.1);
  ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(10, 10, 10, 90, 90, 90), P));
  ASSERT_GE(axes.count, 10);
  for (const int16_t count : {int16_t{4}, int16_t{6}, int16_t{8}, int16_t{10}}) {
    SCOPED_TRACE(::testing::Message() << count << " axes");
    axes.count = count;
    figureOfMerit = 0.004f;
    const PassOutcome outcome = classifyPass();
    EXPECT_TRUE(record.results.empty());
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_EQ(outcome.figureOfMerit, lattice.criterion);
  }
}

}  // namespace
}  // namespace durnix
