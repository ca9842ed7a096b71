// Krivy-Gruber reduction: worked cells, the order of the steps, quantisation, the guard and
// the recorded steps.
#include "geometry/reduction.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/cell_geometry.h"
#include "geometry/transform.h"
#include "geometry_fixture.h"
#include "lattice_math.h"
#include "tables/matrix_table.h"

namespace durnix {
namespace {

using testing::cellOf;
using testing::congruence;
using testing::determinant;
using testing::inverse;
using testing::Mat3;
using testing::matrixOf;
using testing::multiply;
using testing::toMat3;

// What one recorded step holds: the step about to be tested and the six parameters before it.
struct TraceEntry {
  int step;
  std::array<double, 6> parameters;
};

// The analysis path of one cell up to its reduced cell, with a guard of its own.
class Reducer {
 public:
  // The reduction of a cell through the identity of the cell loop.
  void reduce(const CellParameters& cell, int latticeIndex) {
    inputMetric = metricOf(cell);
    const TransformMatrix start =
        startMatrix(static_cast<Centring>(latticeIndex), kIdentityMatrix, Matrix3::identity());
    result = durnix::reduce(transformMetric(inputMetric, start), start, guard,
                            tracing ? &steps : nullptr);
    reducedCell = cellOf(result.metric);
  }

  // The same with every step check recorded, as debug mode has it.
  void reduceTraced(const CellParameters& cell, int latticeIndex) {
    tracing = true;
    reduce(cell, latticeIndex);
    tracing = false;
  }

  // The reduction of a metric as it stands, from the identity.
  void reduceMetric(const MetricTensor& metric) {
    result = durnix::reduce(metric, Matrix3::identity(), guard, nullptr);
  }

  // The step number and the parameters of each recorded step check.
  std::vector<TraceEntry> traceEntries() const {
    std::vector<TraceEntry> entries;
    for (const ReductionStep& recorded : steps) {
      TraceEntry entry{recorded.step, {}};
      for (size_t k = 0; k < 6; ++k) entry.parameters[k] = recorded.parameters[k];
      entries.push_back(entry);
    }
    return entries;
  }

  // The steps applied, read off the trace: after step 2 and steps 5 to 8 an application
  // restarts the pass at 1; step 3 applied skips 4; step 4 is applied whenever it is shown;
  // step 1 applied changes the parameters shown with step 2.
  std::vector<int> appliedSteps() const {
    const std::vector<TraceEntry> entries = traceEntries();
    std::vector<int> applied;
    for (size_t n = 0; n + 1 < entries.size(); ++n) {
      const TraceEntry& now = entries[n];
      const TraceEntry& next = entries[n + 1];
      const bool isApplied = now.step == 1   ? next.parameters != now.parameters
                             : now.step == 3 ? next.step == 5
                             : now.step == 4 ? true
                                             : next.step == 1;
      if (isApplied) applied.push_back(now.step);
    }
    return applied;
  }

  // The reduction parameters as left in the metric: A = 100 G(1,1), xi = 200 G(2,3), ...
  std::array<double, 6> parameters() const {
    const MetricTensor& g = result.metric;
    return {std::nearbyint(100.0 * g(1, 1)), std::nearbyint(100.0 * g(2, 2)),
            std::nearbyint(100.0 * g(3, 3)), std::nearbyint(200.0 * g(2, 3)),
            std::nearbyint(200.0 * g(1, 3)), std::nearbyint(200.0 * g(1, 2))};
  }

  bool tracing = false;
  ReductionGuard guard;
  MetricTensor inputMetric;
  Reduced result;
  CellParameters reducedCell;
  std::vector<ReductionStep> steps;
};

class ReductionTest : public ::testing::Test, protected Reducer {};

TEST_F(ReductionTest, WorkedCells) {
  struct Case {
    const char* name;
    CellParameters cell;
    int latticeIndex;
    std::vector<int> steps;
    std::array<double, 6> parameters;  // A, B, C, xi, eta, zeta
    Matrix3 transform;
    CellParameters reduced;
  } cases[] = {
      {"cubic P",
       cellOf(10, 10, 10, 90, 90, 90),
       1,
       {4},
       {10000, 10000, 10000, 0, 0, 0},
       matrixOf({1, 0, 0, 0, -1, 0, 0, 0, -1}),
       cellOf(10, 10, 10, 90, 90, 90)},
      {"cubic F",
       cellOf(10, 10, 10, 90, 90, 90),
       4,
       {3},
       {5000, 5000, 5000, 5000, 5000, 5000},
       matrixOf({0.5, 0, 0.5, 0.5, 0.5, 0, 0, 0.5, 0.5}),
       cellOf(7.0711, 7.0711, 7.0711, 60, 60, 60)},
      {"cubic I",
       cellOf(10, 10, 10, 90, 90, 90),
       2,
       {2, 1, 4, 6, 2, 3, 5, 4},
       {7500, 7500, 7500, -5000, -5000, -5000},
       matrixOf({0.5, 0.5, 0.5, -0.5, 0.5, -0.5, -0.5, -0.5, 0.5}),
       cellOf(8.6603, 8.6603, 8.6603, 109.4712, 109.4712, 109.4712)},
      {"C-centred tetragonal",
       cellOf(10, 10, 10, 90, 90, 90),
       7,
       {1, 4, 7, 4},
       {5000, 5000, 10000, 0, 0, 0},
       matrixOf({0.5, 0.5, 0, 0.5, -0.5, 0, 0, 0, -1}),
       cellOf(7.0711, 7.0711, 10, 90, 90, 90)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reducer fresh;
    fresh.reduceTraced(c.cell, c.latticeIndex);
    EXPECT_EQ(fresh.appliedSteps(), c.steps);
    EXPECT_EQ(fresh.result.steps, static_cast<int>(c.steps.size()));
    EXPECT_EQ(fresh.parameters(), c.parameters);
    EXPECT_EQ(fresh.result.transform, c.transform);
    const CellParameters& r = fresh.reducedCell;
    EXPECT_NEAR(r.a, c.reduced.a, 1e-4);
    EXPECT_NEAR(r.b, c.reduced.b, 1e-4);
    EXPECT_NEAR(r.c, c.reduced.c, 1e-4);
    EXPECT_NEAR(r.alpha, c.reduced.alpha, 1e-4);
    EXPECT_NEAR(r.beta, c.reduced.beta, 1e-4);
    EXPECT_NEAR(r.gamma, c.reduced.gamma, 1e-4);

    // Recording the steps changes nothing but the record.
    Reducer plain;
    plain.reduce(c.cell, c.latticeIndex);
    EXPECT_EQ(plain.result.metric, fresh.result.metric);
    EXPECT_EQ(plain.result.transform, fresh.result.transform);
    EXPECT_EQ(plain.result.steps, fresh.result.steps);
    EXPECT_TRUE(plain.steps.empty());
  }
}

TEST_F(ReductionTest, ZeroProductChoosesSignsOfDeterminantOne) {
  // An already reduced cell with some of xi, eta, zeta zero: step 4 alone, its diagonal
  // fixed up in the order xi, eta, zeta so that i.j.k = +1.
  struct Case {
    const char* name;
    CellParameters cell;
    std::array<double, 3> diagonal;
  } cases[] = {
      {"xi = eta = zeta = 0", cellOf(10, 11, 12, 90, 90, 90), {1, -1, -1}},
      {"zeta = 0, xi and eta acute", cellOf(10, 11, 12, 80, 70, 90), {-1, -1, 1}},
      {"eta = 0, xi and zeta acute", cellOf(10, 11, 12, 80, 90, 85), {-1, 1, -1}},
      {"xi = zeta = 0, eta obtuse", cellOf(10, 11, 12, 90, 100, 90), {-1, 1, -1}},
      {"xi = 0, eta and zeta obtuse", cellOf(10, 11, 12, 90, 100, 95), {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reducer fresh;
    fresh.reduce(c.cell, 1);
    EXPECT_EQ(fresh.result.steps, 1);
    const auto [i, j, k] = c.diagonal;
    EXPECT_EQ(fresh.result.transform, matrixOf({i, 0, 0, 0, j, 0, 0, 0, k}));
    // Every off-diagonal parameter ends non-positive.
    const std::array<double, 6> p = fresh.parameters();
    EXPECT_LE(p[3], 0);
    EXPECT_LE(p[4], 0);
    EXPECT_LE(p[5], 0);
  }
}

TEST_F(ReductionTest, ReducedMetricIsTheQuantisedOne) {
  // The cube with all angles 80: 20000 cos 80 = 3472.96 gives xi = eta = zeta = 3473, so
  // the angles come back as acos(0.17365) = 79.99989.
  reduceTraced(cellOf(10, 10, 10, 80, 80, 80), 1);
  EXPECT_EQ(appliedSteps(), std::vector<int>{3});
  EXPECT_EQ(result.transform, Matrix3::identity());
  EXPECT_EQ(parameters(), (std::array<double, 6>{10000, 10000, 10000, 3473, 3473, 3473}));
  EXPECT_EQ(result.metric(2, 3), stored(3473 / 200.0));
  EXPECT_EQ(result.metric(3, 2), result.metric(2, 3));
  for (float angle : {reducedCell.alpha, reducedCell.beta, reducedCell.gamma}) {
    EXPECT_NEAR(angle, 79.99989, 1e-4);
    EXPECT_LT(angle, 79.9999);
  }
}

TEST_F(ReductionTest, HalfwayValuesQuantiseToEven) {
  // Each 100 G(i,i) and 200 G(i,j) lies exactly halfway between two whole numbers; the
  // cell is already reduced (all acute, A <= B <= C), so step 3 with the identity only.
  reduceMetric(matrixOf({100.125, 0.3125, 0.1875,  //
                         0.3125, 100.375, 0.0625,  //
                         0.1875, 0.0625, 100.625}));
  EXPECT_EQ(result.steps, 1);
  EXPECT_EQ(result.transform, Matrix3::identity());
  // 10012.5, 10037.5, 10062.5, 12.5, 37.5, 62.5.
  EXPECT_EQ(parameters(), (std::array<double, 6>{10012, 10038, 10062, 12, 38, 62}));
  EXPECT_EQ(result.metric(1, 1), stored(100.12));
  EXPECT_EQ(result.metric(2, 3), stored(0.06));
  EXPECT_EQ(result.metric(1, 3), stored(0.19));
  EXPECT_EQ(result.metric(1, 2), stored(0.31));
}

TEST_F(ReductionTest, PublishedTriclinicExample) {
  // The test cell of Krivy & Gruber (1976): reduced to A = 4, B = 9, C = 9, xi = 9, eta = 3,
  // zeta = 4 (A^2), that is 2, 3, 3 with cosines 1/2, 1/4, 1/3.
  reduce(cellOf(3.00, 5.196, 2, 103.9167, 109.4667, 134.8833), 1);
  const CellParameters& r = reducedCell;
  EXPECT_NEAR(r.a, 2, 0.005);
  EXPECT_NEAR(r.b, 3, 0.005);
  EXPECT_NEAR(r.c, 3, 0.005);
  EXPECT_NEAR(r.alpha, 60, 0.1);
  EXPECT_NEAR(r.beta, 75.52, 0.1);
  EXPECT_NEAR(r.gamma, 70.53, 0.1);
}

TEST_F(ReductionTest, ReducedMetricIsTheInputSeenThroughCellTransform) {
  // The reduction part R = cellTransform . start^-1 is a whole-number matrix of determinant
  // +1, and the reduced metric is R applied to the start metric quantised to 0.005 A^2 at
  // most per element, so it lies within 0.005 r_i r_j (r_i = sum_k |R(i,k)|) of the input
  // metric seen through cellTransform.
  struct Case {
    CellParameters cell;
    int latticeIndex;
  } cases[] = {
      {cellOf(3.00, 5.196, 2, 103.9167, 109.4667, 134.8833), 1},
      {cellOf(4.0, 13.9284, 21.8344, 79.0054, 99.2242, 21.0375), 1},
      {cellOf(11.432, 6.603, 10.259, 90, 111.88, 90), 7},
      {cellOf(7.5, 7.5, 21, 90, 90, 120), 3},
      {cellOf(9.1, 13.7, 8.2, 77, 115, 93), 4},
      {cellOf(5.2, 8.8, 6.1, 64, 118, 71), 5},
      {cellOf(6.3, 4.9, 12.4, 99, 59, 108), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cell.a << " " << c.cell.b << " " << c.cell.c
                                      << " lattice " << c.latticeIndex);
    reduce(c.cell, c.latticeIndex);
    const Mat3 m = toMat3(result.transform);
    const Mat3 start = toMat3(storedMatrix(kCentringBase + c.latticeIndex));
    const Mat3 reduction = multiply(m, inverse(start));
    std::array<double, 3> rowSum{};
    for (size_t i = 0; i < 3; ++i) {
      for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(reduction[i][k], std::nearbyint(reduction[i][k]), 1e-4) << i << k;
        rowSum[i] += std::fabs(reduction[i][k]);
      }
    }
    EXPECT_NEAR(determinant(reduction), 1, 1e-5);
    const Mat3 seen = congruence(m, toMat3(inputMetric));
    for (size_t i = 0; i < 3; ++i) {
      for (size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(result.metric(static_cast<int>(i + 1), static_cast<int>(j + 1)), seen[i][j],
                    0.005 * rowSum[i] * rowSum[j] + 1e-4)
            << i << j;
      }
    }
  }
}

TEST_F(ReductionTest, GuardAllowsTwoThousandApplications) {
  for (int n = 1; n <= 1999; ++n) guard.count();
  TransformMatrix t;
  EXPECT_NO_THROW(t = applyTableMatrix(storedMatrix(1), Matrix3::identity(), guard));
  EXPECT_EQ(guard.applications(), 2000);
  EXPECT_EQ(t, matrixOf({0, 1, 0, 1, 0, 0, 0, 0, -1}));
}

// The guard counts across everything one stored matrix's analysis applies; the reduction's
// own steps are its part of that count.
TEST_F(ReductionTest, StepsAreTheReductionsPartOfTheGuardsCount) {
  for (int n = 1; n <= 5; ++n) guard.count();
  reduce(cellOf(10, 10, 10, 90, 90, 90), 1);
  EXPECT_EQ(result.steps, 1);
  EXPECT_EQ(guard.applications(), 6);
}

// The console program shows the guard's message and ends with status 3
// (tests/driver/core_screens_test.cpp).
TEST_F(ReductionTest, GuardStopsTheAnalysisOnTheTwoThousandFirst) {
  for (int n = 1; n <= 2000; ++n) guard.count();
  EXPECT_THROW(applyTableMatrix(storedMatrix(8), Matrix3::identity(), guard), ReductionGuardStop);
  EXPECT_EQ(guard.applications(), 2001);
}

// Cells so skewed that the reduction would need far more than 2000 steps: c = 1000 a
// leaning 60 degrees towards both a and b, and a needle of 100000 A against a plate of 0.01.
TEST_F(ReductionTest, GuardStopsAReductionThatDoesNotEndAfterExactly2001Applications) {
  struct Case {
    const char* name;
    CellParameters cell;
  } cases[] = {
      {"c = 1000 a", cellOf(1, 1, 1000, 60, 60, 90)},
      {"needle", cellOf(100000, 0.01, 0.013, 89.9, 90.1, 89.7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reducer fresh;
    EXPECT_THROW(fresh.reduceTraced(c.cell, 1), ReductionGuardStop);
    EXPECT_EQ(fresh.guard.applications(), 2001);
    // Every step check before the stop was recorded; at least one per application.
    EXPECT_GT(fresh.steps.size(), 2000u);
  }
}

// The step matrices are applied as the general product forms T . transform, also where a
// zero of T meets an element that is not finite: 0 x infinity is not a number.
TEST_F(ReductionTest, StepsMultiplyLikeTheGeneralProduct) {
  // The cube P takes step 4 alone, diag(1, -1, -1).
  const MetricTensor cube = metricOf(cellOf(10, 10, 10, 90, 90, 90));
  struct Case {
    const char* name;
    Matrix3 start;
  } cases[] = {
      {"identity", Matrix3::identity()},
      {"signed zeros", matrixOf({-0.0, 1, 0, 1, -0.0, 0, 0, 0, -1})},
      {"an infinite element",
       matrixOf({std::numeric_limits<double>::infinity(), 0, 0, 0, 1, 0, 0, 0, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReductionGuard fresh;
    const Reduced reduced = durnix::reduce(cube, c.start, fresh, nullptr);
    ASSERT_EQ(reduced.steps, 1);
    const Matrix3 expected = matrixOf({1, 0, 0, 0, -1, 0, 0, 0, -1}).multiply(c.start);
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        const float seen = reduced.transform(i, j), want = expected(i, j);
        EXPECT_TRUE(std::bit_cast<uint32_t>(seen) == std::bit_cast<uint32_t>(want) ||
                    (std::isnan(seen) && std::isnan(want)))
            << i << j << ": " << seen << " for " << want;
      }
    }
  }
}

TEST_F(ReductionTest, NonFiniteParametersAreAnOverflow) {
  struct Case {
    const char* name;
    float g11, g23;
  } cases[] = {
      {"A infinite", std::numeric_limits<float>::infinity(), 0},
      {"xi not a number", 100, std::numeric_limits<float>::quiet_NaN()},
      // 100 G(1,1) beyond the single-precision range.
      {"A overflows when scaled", 4e36f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MetricTensor metric = matrixOf({100, 0, 0, 0, 100, 0, 0, 0, 100});
    metric(1, 1) = c.g11;
    metric(2, 3) = metric(3, 2) = c.g23;
    Reducer fresh;
    EXPECT_THROW(fresh.reduceMetric(metric), ReductionOverflow);
    EXPECT_EQ(fresh.guard.applications(), 0) << "nothing applied";
  }
}

// The console program shows each recorded step in debug mode
// (tests/driver/core_screens_test.cpp).
TEST_F(ReductionTest, RecordedStepsHoldParametersAndTransformBeforeEachTest) {
  reduceTraced(cellOf(10, 10, 10, 90, 90, 90), 1);
  ASSERT_EQ(steps.size(), 8u);
  // Steps 1 to 8 are each recorded once, step 4 after 3 as the product is 0.
  std::vector<int> recordedSteps;
  for (const TraceEntry& e : traceEntries()) recordedSteps.push_back(e.step);
  EXPECT_EQ(recordedSteps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  for (const ReductionStep& step : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << step.step);
    EXPECT_EQ(step.parameters, (std::array<float, 6>{10000, 10000, 10000, 0, 0, 0}));
    // The matrix of step 4 appears from the record of step 5 on.
    EXPECT_EQ(step.transform,
              step.step <= 4 ? Matrix3::identity() : matrixOf({1, 0, 0, 0, -1, 0, 0, 0, -1}));
  }
}

TEST_F(ReductionTest, RecordedStepsHoldNegativeAndWideParameters) {
  // Cubic I: the parameters turn negative. A cell of edge 110 gives A = 1210000.
  reduceTraced(cellOf(10, 10, 10, 90, 90, 90), 2);
  const std::array<float, 6> negative{7500, 7500, 7500, -5000, -5000, -5000};
  bool negativeRecorded = false;
  for (const ReductionStep& step : steps) {
    negativeRecorded = negativeRecorded || step.parameters == negative;
  }
  EXPECT_TRUE(negativeRecorded);

  Reducer wide;
  wide.reduceTraced(cellOf(110, 110, 110, 90, 90, 90), 1);
  ASSERT_FALSE(wide.steps.empty());
  EXPECT_EQ(wide.steps.front().parameters,
            (std::array<float, 6>{1210000, 1210000, 1210000, 0, 0, 0}));
}

TEST_F(ReductionTest, StepsAreRecordedOnlyWhenAsked) {
  struct Case {
    const char* name;
    bool recordSteps;
    size_t steps;
  } cases[] = {
      {"recorded", true, 8},
      {"not asked", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reducer fresh;
    fresh.tracing = c.recordSteps;
    fresh.reduce(cellOf(10, 10, 10, 90, 90, 90), 1);
    EXPECT_EQ(fresh.steps.size(), c.steps);
    EXPECT_EQ(fresh.result.steps, 1);
    EXPECT_EQ(fresh.result.transform, matrixOf({1, 0, 0, 0, -1, 0, 0, 0, -1}));
  }
}

}  // namespace
}  // namespace durnix
