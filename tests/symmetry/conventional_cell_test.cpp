// The conventional cell of a classification pass: centring letter, verdict and the result in
// the record. The console program's test check, O.K. counter, note and prompt after a result
// are tested with its screens (tests/driver/core_screens_test.cpp).
#include "symmetry/conventional_cell.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "axis_values.h"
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
    EXPECT_EQ(centringResidue(rowsOf(c.rows), c.v, c.m), c.residue);
  }
}

TEST(CentringResidue, RoundsTheIndicesAndTheModulus) {
  Matrix3 m = Matrix3::identity();
  m(1, 1) = 2.6f;   // |2.6| -> 3
  m(2, 2) = -1.4f;  // |-1.4| -> 1
  EXPECT_EQ(centringResidue(m, {1, 1, 0}, 3), 1);
  EXPECT_EQ(centringResidue(m, {1, 1, 0}, 2.9), 1);
  EXPECT_EQ(centringResidue(m, {1, 0, 0}, 3), 0);
}

// The conventional cell of a primitive cubic cell of edge 10 whose conventional axes the test
// sets.
class CentringLetter : public SymmetryTest {
 protected:
  void SetUp() override {
    SymmetryTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(10, 10, 10, 90, 90, 90), P));
  }

  PassOutcome complete(CrystalSystem system) {
    return conventionalCell(system, axes, figureOfMerit, lattice, conventional, guard);
  }
};

TEST_F(CentringLetter, FollowsFromTheDeterminantAndTheFaceTests) {
  struct Case {
    const char* name;
    std::array<std::array<int, 3>, 3> rows;
    Centring letter;
  } cases[] = {
      {"primitive keeps the letter", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, P},
      {"A", {{{1, 0, 0}, {0, 1, 1}, {0, -1, 1}}}, A},
      {"B", {{{1, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}, B},
      {"C", {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, C},
      {"I, no face test passes", {{{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}}, I},
      {"I, negative determinant", {{{1, 1, 0}, {1, 0, 1}, {0, 1, 1}}}, I},
      {"R, determinant 3", {{{1, -1, 0}, {0, 1, -1}, {1, 1, 1}}}, R},
      {"F, determinant 4", {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}, F},
      {"F, determinant -4", {{{1, -1, 1}, {-1, 1, 1}, {1, 1, -1}}}, F},
      {"determinant 8 keeps the letter", {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}}, P},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(centringOf(rowsOf(c.rows), P), c.letter);
    axes.count = 3;
    conventional.matrix = rowsOf(c.rows);
    // A system whose symmetry keeps the centring: orthorhombic, rhombohedral for R.
    const PassOutcome outcome =
        complete(c.letter == R ? CrystalSystem::trigonal : CrystalSystem::orthorhombic);
    ASSERT_TRUE(outcome.result.has_value());
    const ClassificationResult& r = *outcome.result;
    EXPECT_EQ(r.centring, c.letter);
    EXPECT_EQ(conventional.matrix, rowsOf(c.rows));
    EXPECT_EQ(r.axisMatrix, rowsOf(c.rows));
    EXPECT_NEAR(r.volume,
                std::fabs(rowsOf(c.rows).determinant()) * static_cast<double>(record.inputVolume),
                0.05);
  }
  // A determinant of neither 2, 3 nor 4 keeps the letter given.
  EXPECT_EQ(centringOf(Matrix3::identity(), A), A);
}

// With fewer than three axes (monoclinic) an A setting becomes C: a' and c' exchange and
// b' is reversed; with three or more it stays A.
TEST_F(CentringLetter, MonoclinicASettingBecomesC) {
  const std::array<std::array<int, 3>, 3> aRows = {{{1, 0, 0}, {0, 1, 1}, {0, -1, 1}}};
  const std::array<std::array<int, 3>, 3> cRows = {{{0, -1, 1}, {0, -1, -1}, {1, 0, 0}}};
  struct Case {
    int16_t axes;
    Centring letter;
    std::array<std::array<int, 3>, 3> rows;
  } cases[] = {{0, C, cRows}, {1, C, cRows}, {2, C, cRows}, {3, A, aRows}, {5, A, aRows}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.axes << " axes");
    axes.count = c.axes;
    conventional.matrix = rowsOf(aRows);
    const PassOutcome outcome =
        complete(c.axes < 3 ? CrystalSystem::monoclinic : CrystalSystem::orthorhombic);
    EXPECT_EQ(conventional.matrix, rowsOf(c.rows));
    EXPECT_NEAR(conventional.matrix.determinant(), 2, 1e-6);  // the sign is kept
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(outcome.result->centring, c.letter);
    EXPECT_EQ(outcome.result->axisMatrix, rowsOf(c.rows));
  }
}

// A result whose centring the system's symmetry does not keep is worked out and left out:
// the pass came to a conventional cell but gives no result.
TEST_F(CentringLetter, NoBravaisLatticeIsLeftOut) {
  struct Case {
    const char* name;
    CrystalSystem system;
    std::array<std::array<int, 3>, 3> rows;
  } cases[] = {
      {"tetragonal A", CrystalSystem::tetragonal, {{{1, 0, 0}, {0, 1, 1}, {0, -1, 1}}}},
      {"hexagonal I", CrystalSystem::hexagonal, {{{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}}},
      {"cubic C", CrystalSystem::cubic, {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    axes.count = 5;
    conventional.matrix = rowsOf(c.rows);
    const int applicationsBefore = guard.applications();
    const PassOutcome outcome = complete(c.system);
    EXPECT_TRUE(outcome.conventionalCell);
    EXPECT_TRUE(outcome.leftOut);
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_EQ(guard.applications(), applicationsBefore + 1) << "counted as before";
  }
}

// A primitive orthorhombic result (5, 6, 7) whose completion the tests repeat with other
// figures of merit and errors.
class CompleteResult : public SymmetryTest {
 protected:
  void SetUp() override {
    SymmetryTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(5, 6, 7, 90, 90, 90), P));
    descendRecorded();
    ASSERT_EQ(record.results.size(), 1u);
    expectedCell = record.results[0].cell;
    axisMatrix = record.results[0].axisMatrix;
  }

  // The same result once more, from the transformation of the reduced cell.
  ClassificationResult completeAgain(CrystalSystem system = CrystalSystem::orthorhombic) {
    conventional.matrix = axisMatrix;
    const PassOutcome outcome =
        conventionalCell(system, axes, figureOfMerit, lattice, conventional, guard);
    EXPECT_TRUE(outcome.conventionalCell);
    EXPECT_FALSE(outcome.leftOut);
    EXPECT_EQ(outcome.figureOfMerit, figureOfMerit);
    return outcome.result.value_or(ClassificationResult{});
  }

  CellParameters expectedCell;
  Matrix3 axisMatrix;
};

TEST_F(CompleteResult, VerdictIsMetricalUpToTheExperimentalError) {
  const float error = 0.1f;
  struct Case {
    float figureOfMerit, error;
    Verdict verdict;
  } cases[] = {
      {0.05f, error, Verdict::metric},
      {error, error, Verdict::metric},
      {std::nextafter(error, 1.0f), error, Verdict::pseudo},
      {0.9f, error, Verdict::pseudo},
      {0, 0, Verdict::metric},
      {std::nextafter(0.0f, 1.0f), 0, Verdict::pseudo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "figure of merit " << c.figureOfMerit << ", error " << c.error);
    figureOfMerit = c.figureOfMerit;
    lattice.error = c.error;
    axes.count = 3;
    const ClassificationResult r = completeAgain();
    EXPECT_EQ(r.verdict, c.verdict);
    EXPECT_EQ(r.figureOfMerit, c.figureOfMerit);
    EXPECT_EQ(axes.count, 3) << "the pass leaves the axes in use alone";
  }
}

// The result holds what the pass gave: the conventional cell and its volume, both
// transformations, the axes in use with their angles and the conventional axes.
TEST_F(CompleteResult, ResultHoldsWhatThePassGave) {
  figureOfMerit = 0.02f;
  axes.count = 3;
  const ClassificationResult r = completeAgain();
  EXPECT_EQ(r.system, CrystalSystem::orthorhombic);
  EXPECT_EQ(r.centring, P);
  EXPECT_EQ(r.volume, cellVolume(r.cell));
  EXPECT_EQ(r.cell.a, expectedCell.a);
  EXPECT_EQ(r.cell.gamma, expectedCell.gamma);
  // The conventional axes in terms of the reduced ones, after the reduction.
  EXPECT_EQ(r.transform, axisMatrix.multiply(lattice.reduction));
  ASSERT_TRUE(r.transform.inverse().has_value());
  EXPECT_EQ(r.inverse, *r.transform.inverse());
  EXPECT_EQ(r.axisMatrix, conventional.matrix);
  EXPECT_EQ(r.axisUnitVectors, conventional.unitVectors);
  ASSERT_EQ(r.axes.size(), 3u);
  for (size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(testing::valuesOf(r.axes[j]), testing::valuesOf(axes.list[j + 1]))
        << "axis " << j + 1;
  }
}

// A singular transformation has no inverse: the reduction matrix stands in for it, as the
// screens have always shown.
TEST_F(CompleteResult, SingularTransformationKeepsTheReductionMatrixAsItsInverse) {
  axisMatrix = rowsOf({{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}});
  axes.count = 0;
  const ClassificationResult r = completeAgain(CrystalSystem::triclinic);
  EXPECT_EQ(r.transform.determinant(), 0);
  EXPECT_EQ(r.inverse, lattice.reduction);
}

// The conventional cell comes from the input cell's metric, not from the reduced one.
TEST_F(CompleteResult, ConventionalCellIsComputedFromTheInputMetric) {
  figureOfMerit = 0;
  axes.count = 3;
  ClassificationResult r = completeAgain();
  EXPECT_NEAR(r.cell.a, 5, 1e-5);
  EXPECT_NEAR(r.cell.b, 6, 1e-5);
  EXPECT_NEAR(r.cell.c, 7, 1e-5);
  EXPECT_NEAR(r.cell.alpha, 90, 1e-4);
  EXPECT_NEAR(r.volume, 210, 1e-3);
  // Another input metric through the same transformation gives that cell's conventional cell.
  lattice.inputMetric = metricOf(cellOf(5, 6, 14, 90, 90, 90));
  r = completeAgain();
  EXPECT_NEAR(r.volume, 420, 1e-3);
}

}  // namespace
}  // namespace durnix
