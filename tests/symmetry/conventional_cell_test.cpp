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
    AnalysisState state{};
    state.axisMatrix() = rowsOf(c.rows);
    EXPECT_EQ(centringResidue(state, c.v, c.m), c.residue);
  }
}

TEST(CentringResidue, RoundsTheIndicesAndTheModulus) {
  AnalysisState state{};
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
    state.axisCount = 3;
    state.axisMatrix() = rowsOf(c.rows);
    state.latticeText = P;
    // A system whose symmetry keeps the centring: orthorhombic, rhombohedral for R.
    state.system = c.letter == R ? CrystalSystem::trigonal : CrystalSystem::orthorhombic;
    state.cellTransform = state.savedTransform;
    const size_t before = record.results.size();
    completeResult(state);
    ASSERT_EQ(record.results.size(), before + 1);
    const ClassificationResult& r = record.results.back();
    EXPECT_EQ(state.latticeText, c.letter);
    EXPECT_EQ(r.centring, c.letter);
    EXPECT_EQ(state.axisMatrix(), rowsOf(c.rows));
    EXPECT_EQ(r.axisMatrix, rowsOf(c.rows));
    EXPECT_NEAR(r.volume,
                std::fabs(axisMatrixDeterminant(state)) * static_cast<double>(record.inputVolume),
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
    Centring letter;
    std::array<std::array<int, 3>, 3> rows;
  } cases[] = {{0, C, cRows}, {1, C, cRows}, {2, C, cRows}, {3, A, aRows}, {5, A, aRows}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.axes << " axes");
    state.axisCount = c.axes;
    state.system = c.axes < 3 ? CrystalSystem::monoclinic : CrystalSystem::orthorhombic;
    state.axisMatrix() = rowsOf(aRows);
    state.cellTransform = state.savedTransform;
    completeResult(state);
    EXPECT_EQ(state.latticeText, c.letter);
    EXPECT_EQ(state.axisMatrix(), rowsOf(c.rows));
    EXPECT_NEAR(axisMatrixDeterminant(state), 2, 1e-6);  // the sign is kept
    ASSERT_FALSE(record.results.empty());
    EXPECT_EQ(record.results.back().centring, c.letter);
    EXPECT_EQ(record.results.back().axisMatrix, rowsOf(c.rows));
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
    conventional = record.results[0].cell;
    axes = record.results[0].axisMatrix;
  }

  // The same result once more, from the transformation of the reduced cell.
  void completeAgain() {
    state.axisMatrix() = axes;
    state.cellTransform = state.savedTransform;
    state.latticeText = P;
    state.resultReported = 0;
    const size_t before = record.results.size();
    completeResult(state);
    EXPECT_EQ(state.resultReported, 1);
    ASSERT_EQ(record.results.size(), before + 1);
  }

  CellParameters conventional;
  Matrix3 axes;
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
    state.figureOfMerit = c.figureOfMerit;
    state.activeError = c.error;
    state.axisCount = 3;
    ASSERT_NO_FATAL_FAILURE(completeAgain());
    EXPECT_EQ(state.symmetryVerdict, c.verdict);
    const ClassificationResult& r = record.results.back();
    EXPECT_EQ(r.verdict, c.verdict);
    EXPECT_EQ(r.figureOfMerit, c.figureOfMerit);
    EXPECT_EQ(state.axisCount, 3) << "the pass leaves the axes in use alone";
  }
}

// The result is the state of the pass that made it: the conventional cell and its volume,
// both transformations, the axes in use with their angles and the conventional axes.
TEST_F(CompleteResult, ResultHoldsTheStateOfThePass) {
  state.figureOfMerit = 0.02f;
  state.axisCount = 3;
  state.system = CrystalSystem::orthorhombic;
  ASSERT_NO_FATAL_FAILURE(completeAgain());
  const ClassificationResult& r = record.results.back();
  EXPECT_EQ(r.system, CrystalSystem::orthorhombic);
  EXPECT_EQ(r.centring, state.latticeText);
  EXPECT_EQ(r.volume, state.workVolume);
  EXPECT_EQ(r.cell.a, state.workCell.a);
  EXPECT_EQ(r.cell.gamma, state.workCell.gamma);
  EXPECT_EQ(r.transform, state.cellTransform);
  EXPECT_EQ(r.inverse, state.transformInverse);
  EXPECT_EQ(r.axisMatrix, state.axisMatrix());
  EXPECT_EQ(r.axisUnitVectors, state.axisUnitVectors);
  ASSERT_EQ(r.axes.size(), 3u);
  for (size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(testing::valuesOf(r.axes[j]), testing::valuesOf(state.axisList[j + 1]))
        << "axis " << j + 1;
  }
}

// Without a record the pass still completes its result in the state.
TEST_F(CompleteResult, WithoutARecordTheStateAloneHoldsTheResult) {
  state.record = nullptr;
  state.figureOfMerit = 0;
  state.axisCount = 3;
  state.axisMatrix() = axes;
  state.cellTransform = state.savedTransform;
  state.workCell = CellParameters{};
  completeResult(state);
  EXPECT_EQ(record.results.size(), 1u) << "only the result of the set-up";
  EXPECT_EQ(state.resultReported, 1);
  EXPECT_EQ(state.workCell.c, conventional.c);
  EXPECT_EQ(state.symmetryVerdict, Verdict::metric);
}

// The conventional cell comes from the input cell's metric, not from the reduced one.
TEST_F(CompleteResult, ConventionalCellIsComputedFromTheInputMetric) {
  state.metric = MetricTensor{};  // whatever the metric in hand, it is reset from the input
  state.figureOfMerit = 0;
  state.axisCount = 3;
  ASSERT_NO_FATAL_FAILURE(completeAgain());
  const ClassificationResult& r = record.results.back();
  EXPECT_NEAR(r.cell.a, 5, 1e-5);
  EXPECT_NEAR(r.cell.b, 6, 1e-5);
  EXPECT_NEAR(r.cell.c, 7, 1e-5);
  EXPECT_NEAR(r.cell.alpha, 90, 1e-4);
  EXPECT_NEAR(r.volume, 210, 1e-3);
  EXPECT_EQ(r.volume, state.workVolume);
}

}  // namespace
}  // namespace durnix
