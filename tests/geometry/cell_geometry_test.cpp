// Cell geometry: the volume and its impossible-cell test, metric and back, reciprocal metric,
// Cartesian frame and lattice rows.
#include "geometry/cell_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "geometry_fixture.h"
#include "tables/matrix_table.h"

namespace durnix {
namespace {

using testing::cellOf;

// Degrees to radians. Expected values below are worked out in double precision with std::cos,
// apart from the functions under test.
constexpr double kRad = std::numbers::pi / 180;

TEST(CellVolume, CubeOfEdgeTenCarriesTheConstantUnderTheRoot) {
  const float volume = cellVolume(10, 10, 10, 90, 90, 90);
  // a.b.c.sqrt(1 + 1e-7), held as a stored real: the float nearest 1000.00006, not 1000.
  EXPECT_EQ(volume, stored(1000.00006));
  // Floats just above 1000 lie about 6.1e-5 apart. The constant adds 5e-5, more than half a step,
  // so the result rounds up to the next float; without the constant it would be exactly 1000.
  EXPECT_NE(volume, 1000.0f);
}

// The console program shows its message for these cells (tests/driver/core_screens_test.cpp).
TEST(CellVolume, ImpossibleCellsGiveMinusOne) {
  // With D = 1 - ca^2 - cb^2 - cg^2 + 2.ca.cb.cg, none of these has a clearly negative D. Three
  // angles of 120 give 1 - 3/4 - 1/4 = 0, and 60/30/90 gives 1 - 1/4 - 3/4 = 0. Alpha 0.01 gives
  // about 3e-8, which is positive but still refused.
  struct Case {
    const char* name;
    double a, b, c, alpha, beta, gamma;
  } cases[] = {
      {"all angles 120", 10, 10, 10, 120, 120, 120},
      {"all angles 120, unequal edges", 3, 7, 11, 120, 120, 120},
      {"flat cell 60/30/90", 10, 10, 10, 60, 30, 90},
      {"alpha 0.01", 10, 10, 10, 0.01, 90, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cellVolume(c.a, c.b, c.c, c.alpha, c.beta, c.gamma), -1.0f);
    // The record form gives the same answer.
    EXPECT_EQ(cellVolume(cellOf(c.a, c.b, c.c, c.alpha, c.beta, c.gamma)), -1.0f);
  }
}

TEST(CellVolume, NarrowAngleJustAboveTheLimitIsPossible) {
  // D is about 2.5e-7: the volume is 1000.sqrt(D + 1e-7), about 0.6.
  const float volume = cellVolume(10, 10, 10, 0.03, 90, 90);
  // D is a tiny difference of numbers near 1, so rounding is a noticeable share of it; hence the
  // wide tolerance.
  EXPECT_NEAR(volume, 0.6, 0.05);
}

// The volume takes the sign of a.b.c: one or three negative edges make it negative, two cancel. A
// negative result therefore does not by itself mean an impossible cell; that answer is exactly -1.
// A zero edge gives 0, not -1.
TEST(CellVolume, EdgeSignsCarryIntoTheVolume) {
  const float cube = stored(1000.00006);
  struct Case {
    double a, b, c;
    float volume;
  } cases[] = {
      {-10, 10, 10, -cube}, {10, -10, -10, cube}, {-10, -10, -10, -cube},
      {0, 10, 10, 0},       {10, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " " << c.b << " " << c.c);
    EXPECT_EQ(cellVolume(c.a, c.b, c.c, 90, 90, 90), c.volume);
  }
}

TEST(CellVolume, RecordFormAgreesWithTheSixValues) {
  const CellParameters cell = cellOf(5.1, 6.2, 7.3, 81, 97, 112);
  // The fields are passed rather than the literals 5.1, 6.2 and so on, so both forms start from
  // the same stored values and can be compared exactly.
  EXPECT_EQ(cellVolume(cell),
            cellVolume(cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma));
  // The cosines worked out once give the volume and the metric bit for bit.
  const CellCosines cosines = cosinesOf(cell);
  EXPECT_EQ(cellVolume(cell, cosines), cellVolume(cell));
  EXPECT_EQ(metricOf(cell, cosines), metricOf(cell));
  // The textbook volume of a triclinic cell, to single precision.
  const double ca = std::cos(81 * kRad), cb = std::cos(97 * kRad), cg = std::cos(112 * kRad);
  // This formula leaves out the 1e-7 under the root. D is about 0.83 here, so the constant shifts
  // the volume by only some 6e-8 of itself, far inside the 1e-4 allowed.
  const double v = 5.1 * 6.2 * 7.3 * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  EXPECT_NEAR(cellVolume(cell), v, 1e-4 * v);
}

TEST(MetricOf, CubeHasDiagonalHundredAndBothTrianglesSet) {
  const MetricTensor g = metricOf(cellOf(10, 10, 10, 90, 90, 90));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(g(i, i), 100.0f);
    for (int j = 1; j <= 3; ++j) {
      if (i != j) {
        // A cosine of 90 degrees taken through radians need not be exactly 0, so only the diagonal
        // is compared exactly.
        EXPECT_NEAR(g(i, j), 0.0, 1e-5) << i << j;
      }
      EXPECT_EQ(g(i, j), g(j, i));
    }
  }
}

TEST(MetricOf, ElementsAreTheDotProductsOfTheAxes) {
  const MetricTensor g = metricOf(cellOf(4.5, 6.25, 9.5, 100, 75, 121));
  EXPECT_FLOAT_EQ(g(1, 1), 4.5f * 4.5f);
  EXPECT_FLOAT_EQ(g(2, 2), 6.25f * 6.25f);
  EXPECT_FLOAT_EQ(g(3, 3), 9.5f * 9.5f);
  // Each element pairs two edges with the angle between them: (1,2) with gamma, (1,3) with beta,
  // (2,3) with alpha. All edges and angles differ, so a mix-up would show.
  EXPECT_NEAR(g(1, 2), 4.5 * 6.25 * std::cos(121 * kRad), 1e-5);
  EXPECT_NEAR(g(1, 3), 4.5 * 9.5 * std::cos(75 * kRad), 1e-5);
  EXPECT_NEAR(g(2, 3), 6.25 * 9.5 * std::cos(100 * kRad), 1e-5);
  EXPECT_EQ(g(2, 1), g(1, 2));
  EXPECT_EQ(g(3, 1), g(1, 3));
  EXPECT_EQ(g(3, 2), g(2, 3));
}

TEST(CellOf, SpecialCosinesGiveExactAngles) {
  // b = c = 10; G(2,3) = b.c.cos(alpha).
  struct Case {
    const char* name;
    float g23;
    float alpha;
  } cases[] = {
      {"cosine 0", 0, 90},
      {"cosine -1/2", -50, 120},
      {"cosine +1/2", 50, 60},
      {"cosine +1", 100, 0},
      {"cosine -1 gives 0, not 180", -100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CellParameters cell =
        cellOf(testing::matrixOf({100, 0, 0, 0, 100, c.g23, 0, c.g23, 100}));
    // Exact on purpose: -50 / (10.10) = -1/2 must give 120 itself, not a neighbouring float.
    EXPECT_EQ(cell.alpha, c.alpha);
    EXPECT_EQ(cell.beta, 90.0f);
    EXPECT_EQ(cell.gamma, 90.0f);
    EXPECT_EQ(cell.a, 10.0f);
  }
}

TEST(CellOf, RoundTripRestoresTheCellWithObtuseAngles) {
  // The way to the metric and back handles each pair of axes separately, so a cell need not be
  // possible to survive it. In the fifth one alpha 170 exceeds 92 + 45.5, which no real cell
  // allows, yet it must come back.
  const CellParameters cases[] = {
      cellOf(5, 7, 9, 100, 110, 120),  cellOf(3, 4, 5, 95.5, 91, 150),
      cellOf(10, 11, 12, 60, 70, 80),  cellOf(14.224, 11.076, 9.494, 92.83, 128.96, 89.66),
      cellOf(20, 2, 7, 170, 92, 45.5), cellOf(6, 6, 6, 109.4712, 109.4712, 109.4712),
  };
  for (const CellParameters& in : cases) {
    SCOPED_TRACE(::testing::Message() << in.a << " " << in.b << " " << in.c << " " << in.alpha
                                      << " " << in.beta << " " << in.gamma);
    const CellParameters out = cellOf(metricOf(in));
    EXPECT_FLOAT_EQ(out.a, in.a);
    EXPECT_FLOAT_EQ(out.b, in.b);
    EXPECT_FLOAT_EQ(out.c, in.c);
    EXPECT_NEAR(out.alpha, in.alpha, 1e-3);
    EXPECT_NEAR(out.beta, in.beta, 1e-3);
    EXPECT_NEAR(out.gamma, in.gamma, 1e-3);
  }
}

TEST(CellOf, AngleFromCosineCoversBothHalves) {
  struct Case {
    // Cosines of equal size and opposite sign must give supplementary angles, as 10 and 170 do
    // here.
    double cosine, angle;
  } cases[] = {
      {0.5, 60}, {-0.5, 120}, {std::cos(10 * kRad), 10}, {std::cos(170 * kRad), 170}, {0, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cosine);
    EXPECT_NEAR(angleFromCosine(c.cosine), c.angle, 1e-5);
  }
}

// The reduced-cell frame of a triclinic cell: G* = G^-1, O^T O = G, F O = 1.
class ReducedCellFrameTest : public ::testing::Test {
 protected:
  // O(i, j) with the elements above the diagonal taken as zero.
  double o(int i, int j) const { return j > i ? 0.0 : frame.ortho(i, j); }
  // Masked like o(), so the tests do not depend on what the frame holds above the diagonal.
  double f(int i, int j) const { return j > i ? 0.0 : frame.frac(i, j); }

  // Members are initialised in the order of declaration, and each one below uses earlier ones.
  // Moving frame above reciprocal, for example, would read a metric not yet built.
  const CellParameters cell = cellOf(5.3, 7.1, 8.9, 97.5, 104.25, 111.75);
  const MetricTensor metric = metricOf(cell);
  const MetricTensor reciprocal = reciprocalOf(metric);
  const Frame frame = frameOf(cell, reciprocal);
};

TEST_F(ReducedCellFrameTest, ReciprocalMetricIsTheInverse) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      double sum = 0;
      for (int k = 1; k <= 3; ++k) {
        sum += static_cast<double>(metric(i, k)) * reciprocal(k, j);
      }
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-5) << i << j;
      EXPECT_EQ(reciprocal(i, j), reciprocal(j, i));
    }
  }
}

TEST_F(ReducedCellFrameTest, OrthoMatrixColumnsAreTheAxesAndFracMatrixItsInverse) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      double dot = 0, fo = 0;
      for (int k = 1; k <= 3; ++k) {
        // Column i of O times column j gives a dot product of two axes, which is G(i,j); the next
        // sum is row i of F times column j of O.
        dot += o(k, i) * o(k, j);
        fo += f(i, k) * o(k, j);
      }
      EXPECT_NEAR(dot, metric(i, j), 1e-4) << i << j;
      EXPECT_NEAR(fo, i == j ? 1.0 : 0.0, 1e-6) << i << j;
    }
  }
  // z along c, y in the b-c plane, right-handed: det O = O11.O22.O33 is the volume.
  EXPECT_FLOAT_EQ(frame.ortho(3, 3), cell.c);
  // O is triangular, so its determinant is the product of the diagonal. The product alone would
  // miss O11 and O22 both being negative, hence the two sign checks after it.
  const double det = o(1, 1) * o(2, 2) * o(3, 3);
  EXPECT_NEAR(det, cellVolume(cell), 1e-3);
  EXPECT_GT(o(1, 1), 0);
  EXPECT_GT(o(2, 2), 0);
}

TEST_F(ReducedCellFrameTest, LatticeRowsHaveTheirMetricLengths) {
  for (int n : {1, 4, 9, 19, 25, 37}) {
    SCOPED_TRACE(n);
    const LatticeRow& row = tableLatticeRows()[static_cast<size_t>(n)];
    const std::array<float, 3> cartesian = cartesianOf(row, frame.ortho);
    double expected[3] = {0, 0, 0}, length2 = 0;
    for (int i = 1; i <= 3; ++i) {
      // Matrices count from 1, the row and the plain arrays from 0, hence the shifts by one.
      for (int k = 1; k <= 3; ++k) expected[i - 1] += o(i, k) * row[static_cast<size_t>(k - 1)];
      for (int j = 1; j <= 3; ++j) {
        // The squared length as row . G . row^T, from the metric alone. It checks the Cartesian
        // vector without the frame, which the expected components above share with the function
        // under test.
        length2 += row[static_cast<size_t>(i - 1)] * static_cast<double>(metric(i, j)) *
                   row[static_cast<size_t>(j - 1)];
      }
    }
    double got2 = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(cartesian[static_cast<size_t>(i)], expected[i], 1e-5);
      got2 += static_cast<double>(cartesian[static_cast<size_t>(i)]) *
              cartesian[static_cast<size_t>(i)];
    }
    EXPECT_NEAR(got2, length2, 1e-3);
  }
}

}  // namespace
}  // namespace durnix
