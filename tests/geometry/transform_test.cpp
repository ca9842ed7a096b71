// Cell transformations: 3x3 matrix operations, the start matrix, the metric transformation,
// composing with table matrices under the reduction guard.
#include "geometry/transform.h"

#include <gtest/gtest.h>

#include <optional>

#include "geometry/cell_geometry.h"
#include "geometry_fixture.h"
#include "tables/matrix_table.h"

namespace durnix {
namespace {

using testing::cellOf;
using testing::matrixOf;

const Matrix3 kIdentity = Matrix3::identity();
// The rows give the new axes in terms of the old ones: a and b stay and the third becomes (a + b +
// c)/2. Halves are exact in binary, so tests can compare products of this matrix with EXPECT_EQ.
const Matrix3 kICentring = matrixOf({1, 0, 0, 0, 1, 0, 0.5, 0.5, 0.5});

// The start matrix of a cell and its metric transformed by it.
struct Start {
  TransformMatrix matrix;
  // The untransformed metric is kept beside the result so that a test can check single elements
  // against it, such as g(3,3) = 4 g0(3,3).
  MetricTensor input, metric;
};

// Runs startMatrix, then applies its result to the metric of the cell. With both defaults only the
// centring acts, so a test names a stored or user matrix only when that is its subject.
Start startFrom(const CellParameters& cell, Centring centring, int storedMatrix = kIdentityMatrix,
                const TransformMatrix& user = kIdentity) {
  Start s;
  s.matrix = startMatrix(centring, storedMatrix, user);
  s.input = metricOf(cell);
  s.metric = transformMetric(s.input, s.matrix);
  return s;
}

TEST(Matrix3, MultiplyIsRowsTimesColumnsInTheOrderWritten) {
  const Matrix3 p = matrixOf({1, 2, 0, 0, 1, 0, 0, 0, 3});
  const Matrix3 q = matrixOf({0, 1, 0, 1, 0, 0, 0, 0, 1});
  // Row 1 of P.Q is 1 (0,1,0) + 2 (1,0,0) = (2,1,0). The reversed product differs, so swapped
  // operands cannot pass both checks.
  EXPECT_EQ(p.multiply(q), matrixOf({2, 1, 0, 1, 0, 0, 0, 0, 3}));
  EXPECT_EQ(q.multiply(p), matrixOf({0, 1, 0, 1, 2, 0, 0, 0, 3}));
  EXPECT_EQ(p.multiply(kIdentity), p);
  EXPECT_EQ(kIdentity.multiply(p), p);
  // Each element is summed in double and stored once: 1 + 1e-8 - 1 keeps the 1e-8 that a
  // single-precision sum would lose.
  const Matrix3 row = matrixOf({1, 1e-8, -1, 0, 0, 0, 0, 0, 0});
  // The column of ones makes element (1,1) the plain sum of the first row. Floats near 1 are about
  // 1e-7 apart, so a single-precision 1 + 1e-8 would round back to 1 and the sum would be 0.
  const Matrix3 ones = matrixOf({1, 0, 0, 1, 0, 0, 1, 0, 0});
  EXPECT_NEAR(row.multiply(ones)(1, 1), 1e-8, 1e-15);
}

TEST(Matrix3, TransposeAndDeterminant) {
  const Matrix3 m = storedMatrix(55);
  const Matrix3 t = m.transpose();
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(t(i, j), m(j, i));
  }
  EXPECT_EQ(t.transpose(), m);
  struct Case {
    const char* name;
    Matrix3 m;
    double determinant;
  } cases[] = {
      {"identity", kIdentity, 1},
      {"I centring", kICentring, 0.5},
      {"exchange of a and b", matrixOf({0, 1, 0, 1, 0, 0, 0, 0, 1}), -1},
      {"stored matrix 55", m, 4},
      {"singular", matrixOf({1, 2, 3, 2, 4, 6, 0, 0, 1}), 0},
      {"triangular", matrixOf({2, 0, 0, 7, 3, 0, -1, 5, 5}), 30},
  };
  // In the singular case row 2 is twice row 1; in the triangular one the determinant is the
  // diagonal product 2 * 3 * 5 = 30, whatever stands below the diagonal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.m.determinant(), c.determinant, 1e-6);
    EXPECT_NEAR(c.m.transpose().determinant(), c.determinant, 1e-6);
  }
  // det(P.Q) = det P . det Q.
  const Matrix3 q = storedMatrix(30);
  EXPECT_NEAR(m.multiply(q).determinant(), m.determinant() * q.determinant(), 1e-6);
}

// The expected inverses follow from solving for the old axes. For I, c' = (a + b + c)/2 gives c =
// -a' - b' + 2c', hence the last row (-1,-1,2). All elements are halves or whole numbers, so the
// comparison is exact.
TEST(Matrix3, InverseOfCentringMatrices) {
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
    const std::optional<Matrix3> inverse = c.m.inverse();
    ASSERT_TRUE(inverse.has_value());
    EXPECT_EQ(*inverse, c.inverse);
  }
}

TEST(Matrix3, InverseOfAGeneralMatrix) {
  const Matrix3 m = storedMatrix(55);  // determinant 4
  const std::optional<Matrix3> inverse = m.inverse();
  ASSERT_TRUE(inverse.has_value());
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      double sum = 0;
      // The product is summed here in double rather than with multiply, so this check does not
      // depend on that method or on its rounding to the stored precision.
      for (int k = 1; k <= 3; ++k) sum += static_cast<double>(m(i, k)) * (*inverse)(k, j);
      EXPECT_NEAR(sum, i == j ? 1 : 0, 1e-6) << i << j;
    }
  }
}

// The first matrix has two proportional rows. The last one has determinant 1e-9 and must still be
// inverted, so a cut-off of that size or larger in inverse() would fail here.
TEST(Matrix3, ZeroDeterminantHasNoInverse) {
  EXPECT_FALSE(matrixOf({1, 2, 3, 2, 4, 6, 0, 0, 1}).inverse().has_value());
  EXPECT_FALSE(Matrix3{}.inverse().has_value());
  // A determinant far from 0 but not 0 still has one.
  EXPECT_TRUE(matrixOf({1e-3, 0, 0, 0, 1e-3, 0, 0, 0, 1e-3}).inverse().has_value());
}

TEST(StartMatrix, PrimitiveCellWithTheIdentityLoopKeepsTheMetric) {
  const Start s = startFrom(cellOf(5.1, 6.2, 7.3, 81, 97, 112), Centring::P);
  EXPECT_EQ(s.matrix, kIdentity);
  EXPECT_EQ(s.metric, s.input);
}

TEST(StartMatrix, BodyCentredCubeBecomesItsPrimitiveCell) {
  const Start s = startFrom(cellOf(10, 10, 10, 90, 90, 90), Centring::I);
  EXPECT_EQ(s.matrix, kICentring);
  // With a.a = 100 and right angles, the new c.c is (100 + 100 + 100)/4 = 75 and a.c is 100/2 =
  // 50, while a.b stays 0. Both triangles are checked, so the metric must also come out symmetric.
  const MetricTensor& g = s.metric;
  EXPECT_NEAR(g(1, 1), 100, 1e-4);
  EXPECT_NEAR(g(2, 2), 100, 1e-4);
  EXPECT_NEAR(g(3, 3), 75, 1e-4);
  EXPECT_NEAR(g(1, 3), 50, 1e-4);
  EXPECT_NEAR(g(2, 3), 50, 1e-4);
  EXPECT_NEAR(g(3, 1), 50, 1e-4);
  EXPECT_NEAR(g(3, 2), 50, 1e-4);
  EXPECT_NEAR(g(1, 2), 0, 1e-4);
}

// Doubling c scales c.c by 4 and the products with a and b by 2, and leaves the rest alone.
// Multiplying by a power of two does not round, which is why exact equality is asked for.
TEST(StartMatrix, StoredMatrixSeventeenDoublesC) {
  const Start s = startFrom(cellOf(5, 7, 9, 80, 100, 110), Centring::P, 17);
  const MetricTensor& g = s.metric;
  const MetricTensor& g0 = s.input;
  EXPECT_EQ(s.matrix, matrixOf({1, 0, 0, 0, 1, 0, 0, 0, 2}));
  EXPECT_EQ(g(3, 3), 4 * g0(3, 3));
  EXPECT_EQ(g(1, 3), 2 * g0(1, 3));
  EXPECT_EQ(g(3, 1), 2 * g0(3, 1));
  EXPECT_EQ(g(2, 3), 2 * g0(2, 3));
  EXPECT_EQ(g(3, 2), 2 * g0(3, 2));
  EXPECT_EQ(g(1, 1), g0(1, 1));
  EXPECT_EQ(g(2, 2), g0(2, 2));
  EXPECT_EQ(g(1, 2), g0(1, 2));
}

TEST(StartMatrix, AppliesTheCentringFirst) {
  // Stored matrix 17 (c' = 2c) after the I centring: c' = a + b + c, not (a + b)/2 + c.
  const Start s = startFrom(cellOf(10, 10, 10, 90, 90, 90), Centring::I, 17);
  EXPECT_EQ(s.matrix, matrixOf({1, 0, 0, 0, 1, 0, 1, 1, 1}));
}

TEST(StartMatrix, CentringMatricesHaveTheirVolumeRatios) {
  struct Case {
    Centring centring;
    double determinant;
  } cases[] = {{Centring::P, 1},   {Centring::I, 0.5}, {Centring::R, 0.333333}, {Centring::F, 0.25},
               {Centring::A, 0.5}, {Centring::B, 0.5}, {Centring::C, 0.5}};
  const CellParameters cell = cellOf(6.5, 8.25, 11, 84, 99, 103);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.centring));
    const Start s = startFrom(cell, c.centring);
    EXPECT_NEAR(s.matrix.determinant(), c.determinant, 1e-6);
    ASSERT_TRUE(s.matrix.inverse().has_value());
    // The primitive volume follows from the transformed metric.
    const float inputVolume = cellVolume(cell);
    // The determinant of the metric scales with the square of the matrix determinant, and the
    // volume is its root, so the volume scales with the determinant itself: F leaves a quarter.
    // The tolerance is relative to the input volume, not to the smaller primitive one.
    EXPECT_NEAR(cellVolume(cellOf(s.metric)), c.determinant * inputVolume, 1e-4 * inputVolume);
  }
}

// The rows mean a' = b, b' = c, c' = a. The angles follow: alpha' lies between c and a, so it is
// the old beta (100), beta' is the old gamma (110) and gamma' the old alpha (80).
TEST(StartMatrix, UserMatrixPermutesTheAxesWhateverTheStoredMatrix) {
  const Matrix3 user = matrixOf({0, 1, 0, 0, 0, 1, 1, 0, 0});
  const CellParameters in = cellOf(5, 7, 9, 80, 100, 110);
  // Matrix 17 doubles c under Centring::P, but under Centring::X the start matrix has to equal the
  // user matrix for each of these indices.
  for (int loopIndex : {16, 17, 40, 100}) {
    SCOPED_TRACE(loopIndex);
    const Start s = startFrom(in, Centring::X, loopIndex, user);
    EXPECT_EQ(s.matrix, user);
    const CellParameters out = cellOf(s.metric);
    EXPECT_FLOAT_EQ(out.a, in.b);
    EXPECT_FLOAT_EQ(out.b, in.c);
    EXPECT_FLOAT_EQ(out.c, in.a);
    EXPECT_NEAR(out.alpha, in.beta, 1e-4);
    EXPECT_NEAR(out.beta, in.gamma, 1e-4);
    EXPECT_NEAR(out.gamma, in.alpha, 1e-4);
  }
}

TEST(ApplyTableMatrix, ActsAfterTheTransformInHandAndIsCounted) {
  ReductionGuard guard;
  // The table matrix multiplies from the left, so it recombines the rows already in hand: rows 1
  // and 2 change places and row 3 is negated to (-1/2,-1/2,-1/2).
  TransformMatrix t = applyTableMatrix(storedMatrix(1), kICentring, guard);
  // a' = b, b' = a, c' = -c of the primitive cell.
  EXPECT_EQ(t, matrixOf({0, 1, 0, 1, 0, 0, -0.5, -0.5, -0.5}));
  EXPECT_EQ(guard.applications(), 1);
  // Matrix 1 is its own inverse.
  t = applyTableMatrix(storedMatrix(1), t, guard);
  EXPECT_EQ(t, kICentring);
  EXPECT_EQ(guard.applications(), 2);
  // T(17) . I = (1,0,0), (0,1,0), (1,1,1); I . T(17) would give (1/2, 1/2, 1) as row 3.
  t = applyTableMatrix(storedMatrix(17), t, guard);
  EXPECT_EQ(t, matrixOf({1, 0, 0, 0, 1, 0, 1, 1, 1}));
  EXPECT_EQ(guard.applications(), 3);
}

// The guard stops on the 2001st application; each analysis has a guard of its own.
TEST(ReductionGuard, StopsOnTheApplicationAfterTheLimit) {
  ReductionGuard guard, other;
  // Calling count() directly uses up the allowance without any matrix products. The last permitted
  // count must not throw, as an exception here would fail the test.
  for (int n = 1; n <= kReductionStepLimit; ++n) guard.count();
  EXPECT_EQ(guard.applications(), kReductionStepLimit);
  // applyTableMatrix does its own counting, so this single call is the one past the limit.
  EXPECT_THROW(applyTableMatrix(storedMatrix(1), kIdentity, guard), ReductionGuardStop);
  // A zero here shows that the count belongs to the guard object; a shared counter would make the
  // next call throw as well.
  EXPECT_EQ(other.applications(), 0);
  EXPECT_NO_THROW(applyTableMatrix(storedMatrix(1), kIdentity, other));
}

}  // namespace
}  // namespace durnix
