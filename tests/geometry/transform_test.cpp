// Cell transformations: the start matrix, the metric transformation, composing and inverting.
#include "geometry/transform.h"

#include <gtest/gtest.h>

#include "geometry/cell_geometry.h"
#include "geometry_fixture.h"

namespace durnix {
namespace {

using testing::cellOf;
using testing::matrixOf;

class TransformTest : public testing::GeometryTest {
 protected:
  // metricFromCell, buildStartMatrix and transformMetric on `cell` with the given centring.
  void startFrom(const CellParameters& cell, int latticeIndex) {
    state.workCell = cell;
    state.latticeIndex = static_cast<int16_t>(latticeIndex);
    metricFromCell(state);
    buildStartMatrix(state);
    transformMetric(state);
  }
};

const Matrix3 kIdentity = Matrix3::identity();
const Matrix3 kICentring = matrixOf({1, 0, 0, 0, 1, 0, 0.5, 0.5, 0.5});

TEST_F(TransformTest, PrimitiveCellWithTheIdentityLoopKeepsTheMetric) {
  startFrom(cellOf(5.1, 6.2, 7.3, 81, 97, 112), 1);
  EXPECT_EQ(state.cellTransform, kIdentity);
  EXPECT_EQ(state.metric, state.inputMetric);
}

TEST_F(TransformTest, BodyCentredCubeBecomesItsPrimitiveCell) {
  startFrom(cellOf(10, 10, 10, 90, 90, 90), 2);
  EXPECT_EQ(state.cellTransform, kICentring);
  const MetricTensor& g = state.metric;
  EXPECT_NEAR(g(1, 1), 100, 1e-4);
  EXPECT_NEAR(g(2, 2), 100, 1e-4);
  EXPECT_NEAR(g(3, 3), 75, 1e-4);
  EXPECT_NEAR(g(1, 3), 50, 1e-4);
  EXPECT_NEAR(g(2, 3), 50, 1e-4);
  EXPECT_NEAR(g(3, 1), 50, 1e-4);
  EXPECT_NEAR(g(3, 2), 50, 1e-4);
  EXPECT_NEAR(g(1, 2), 0, 1e-4);
}

TEST_F(TransformTest, StoredMatrixSeventeenDoublesC) {
  state.loopIndex = 17;
  startFrom(cellOf(5, 7, 9, 80, 100, 110), 1);
  const MetricTensor& g = state.metric;
  const MetricTensor& g0 = state.inputMetric;
  EXPECT_EQ(state.cellTransform, matrixOf({1, 0, 0, 0, 1, 0, 0, 0, 2}));
  EXPECT_EQ(g(3, 3), 4 * g0(3, 3));
  EXPECT_EQ(g(1, 3), 2 * g0(1, 3));
  EXPECT_EQ(g(3, 1), 2 * g0(3, 1));
  EXPECT_EQ(g(2, 3), 2 * g0(2, 3));
  EXPECT_EQ(g(3, 2), 2 * g0(3, 2));
  EXPECT_EQ(g(1, 1), g0(1, 1));
  EXPECT_EQ(g(2, 2), g0(2, 2));
  EXPECT_EQ(g(1, 2), g0(1, 2));
}

TEST_F(TransformTest, StartMatrixAppliesTheCentringFirst) {
  // Stored matrix 17 (c' = 2c) after the I centring: c' = a + b + c, not (a + b)/2 + c.
  state.loopIndex = 17;
  startFrom(cellOf(10, 10, 10, 90, 90, 90), 2);
  EXPECT_EQ(state.cellTransform, matrixOf({1, 0, 0, 0, 1, 0, 1, 1, 1}));
}

TEST_F(TransformTest, CentringMatricesHaveTheirVolumeRatios) {
  struct Case {
    int latticeIndex;
    double determinant;
  } cases[] = {{1, 1}, {2, 0.5}, {3, 0.333333}, {4, 0.25}, {5, 0.5}, {6, 0.5}, {7, 0.5}};
  const CellParameters cell = cellOf(6.5, 8.25, 11, 84, 99, 103);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latticeIndex);
    startFrom(cell, c.latticeIndex);
    state.transformInverse = Matrix3{};
    invertTransform(state);
    // det M = 1 / det M^-1; the primitive volume follows from the transformed metric.
    const Matrix3& m = state.cellTransform;
    const double det = m(1, 1) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) -
                       m(1, 2) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)) +
                       m(1, 3) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1));
    EXPECT_NEAR(det, c.determinant, 1e-6);
    const float inputVolume = cellVolume(state, cell);
    cellFromMetric(state);
    EXPECT_NEAR(cellVolume(state, state.workCell), c.determinant * inputVolume, 1e-4 * inputVolume);
  }
}

TEST_F(TransformTest, UserMatrixPermutesTheAxesWhateverTheStoredMatrix) {
  state.userMatrix = matrixOf({0, 1, 0, 0, 0, 1, 1, 0, 0});
  const CellParameters in = cellOf(5, 7, 9, 80, 100, 110);
  for (int loopIndex : {16, 17, 40, 100}) {
    SCOPED_TRACE(loopIndex);
    state.loopIndex = static_cast<int16_t>(loopIndex);
    startFrom(in, 8);
    EXPECT_EQ(state.cellTransform, state.userMatrix);
    cellFromMetric(state);
    const CellParameters& out = state.workCell;
    EXPECT_FLOAT_EQ(out.a, in.b);
    EXPECT_FLOAT_EQ(out.b, in.c);
    EXPECT_FLOAT_EQ(out.c, in.a);
    EXPECT_NEAR(out.alpha, in.beta, 1e-4);
    EXPECT_NEAR(out.beta, in.gamma, 1e-4);
    EXPECT_NEAR(out.gamma, in.alpha, 1e-4);
  }
}

TEST_F(TransformTest, TableMatrixActsAfterTheTransformInHand) {
  state.cellTransform = kICentring;
  state.reductionStepCount = 5;
  applyTableMatrix(state, 1);
  // a' = b, b' = a, c' = -c of the primitive cell; the scratch holds the matrix before.
  EXPECT_EQ(state.cellTransform, matrixOf({0, 1, 0, 1, 0, 0, -0.5, -0.5, -0.5}));
  EXPECT_EQ(state.transformInverse, kICentring);
  EXPECT_EQ(state.reductionStepCount, 6);
  // Matrix 1 is its own inverse.
  applyTableMatrix(state, 1);
  EXPECT_EQ(state.cellTransform, kICentring);
  EXPECT_EQ(state.reductionStepCount, 7);

  // T(17) . I = (1,0,0), (0,1,0), (1,1,1); I . T(17) would give (1/2, 1/2, 1) as row 3.
  applyTableMatrix(state, 17);
  EXPECT_EQ(state.cellTransform, matrixOf({1, 0, 0, 0, 1, 0, 1, 1, 1}));
}

// The step matrices 3 to 7 and the axis slot 128 belong to the record in hand; every other
// number is the shared stored matrix.
TEST_F(TransformTest, StepMatricesAndTheAxisSlotComeFromTheRecord) {
  AnalysisState other{};
  for (int n = 3; n <= 7; ++n) {
    state.stepMatrix[static_cast<size_t>(n)] = matrixOf({1, 0, 0, 0, 1, 0, 0, 0, 1});
    state.stepMatrix[static_cast<size_t>(n)](1, 2) = static_cast<float>(n);
  }
  state.axisMatrix() = matrixOf({1, 1, 0, -1, 1, 0, 0, 0, 1});
  for (int n : {3, 4, 5, 6, 7, kAxisMatrixSlot}) {
    SCOPED_TRACE(n);
    state.cellTransform = kICentring;
    state.reductionStepCount = 0;
    applyTableMatrix(state, n);
    const Matrix3& m =
        n == kAxisMatrixSlot ? state.axisMatrix() : state.stepMatrix[static_cast<size_t>(n)];
    EXPECT_EQ(&state.tableMatrix(n), &m);
    // Row 1 of the product: m(1,1) x row 1 + m(1,2) x row 2 of the I centring.
    EXPECT_EQ(state.cellTransform(1, 1), m(1, 1));
    EXPECT_EQ(state.cellTransform(1, 2), m(1, 2));
    // Another record's matrices are untouched.
    EXPECT_NE(&other.tableMatrix(n), &m);
    EXPECT_EQ(other.tableMatrix(n), Matrix3{});
  }
  for (int n : {1, 2, 8, 9, 16, 17, 71, 72, 127}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(&state.tableMatrix(n), &storedMatrix(n));
    EXPECT_EQ(&other.tableMatrix(n), &storedMatrix(n));
  }
}

TEST_F(TransformTest, InverseOfCentringMatrices) {
  struct Case {
    const char* name;
    Matrix3 m, inverse;
  } cases[] = {
      {"I", kICentring, matrixOf({1, 0, 0, 0, 1, 0, -1, -1, 2})},
      {"F", matrixOf({0.5, 0, 0.5, 0.5, 0.5, 0, 0, 0.5, 0.5}),
       matrixOf({1, 1, -1, -1, 1, 1, 1, -1, 1})},
      {"C", matrixOf({1, 0, 0, 0.5, 0.5, 0, 0, 0, 1}), matrixOf({1, 0, 0, -1, 2, 0, 0, 0, 1})},
      {"step 8", matrixOf({1, 0, 0, 0, 1, 0, 1, 1, 1}), matrixOf({1, 0, 0, 0, 1, 0, -1, -1, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.cellTransform = c.m;
    invertTransform(state);
    EXPECT_EQ(state.transformInverse, c.inverse);
    EXPECT_EQ(state.cellTransform, c.m);
  }
}

TEST_F(TransformTest, InverseOfAGeneralMatrix) {
  state.cellTransform = storedMatrix(55);  // determinant 4
  invertTransform(state);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      double sum = 0;
      for (int k = 1; k <= 3; ++k) {
        sum += static_cast<double>(state.cellTransform(i, k)) * state.transformInverse(k, j);
      }
      EXPECT_NEAR(sum, i == j ? 1 : 0, 1e-6) << i << j;
    }
  }
}

TEST_F(TransformTest, ZeroDeterminantLeavesTheInverseAlone) {
  const Matrix3 before = matrixOf({2, 0, 0, 0, 3, 0, 0, 0, 5});
  state.transformInverse = before;
  state.cellTransform = matrixOf({1, 2, 3, 2, 4, 6, 0, 0, 1});
  invertTransform(state);
  EXPECT_EQ(state.transformInverse, before);

  // After an application of the all-zero matrix 3 (the step matrix of a record before its
  // first reduction) the scratch still holds the matrix before it, and that is what a
  // failed inversion leaves behind.
  ASSERT_EQ(state.tableMatrix(3), Matrix3{});
  state.cellTransform = kICentring;
  applyTableMatrix(state, 3);
  EXPECT_EQ(state.cellTransform, Matrix3{});
  invertTransform(state);
  EXPECT_EQ(state.transformInverse, kICentring);
}

}  // namespace
}  // namespace durnix
