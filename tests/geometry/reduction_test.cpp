// Krivy-Gruber reduction: worked cells, the order of the steps, quantisation, the guard and
// the debug trace.
#include "geometry/reduction.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/program_exit.h"
#include "geometry/cell_geometry.h"
#include "geometry/transform.h"
#include "geometry_fixture.h"
#include "lattice_math.h"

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

// What one trace shows: the step about to be tested and the six parameters before it.
struct TraceEntry {
  int step;
  std::array<double, 6> parameters;
};

// A fresh program state on an in-memory console, with the run loop's path for a cell.
class Reducer : public testing::GeometrySession {
 public:
  // The run loop's path for one cell, up to the reduced cell in workCell.
  void reduce(const CellParameters& cell, int latticeIndex) {
    state.workCell = cell;
    state.latticeIndex = static_cast<int16_t>(latticeIndex);
    metricFromCell(state);
    buildStartMatrix(state);
    transformMetric(state);
    reduceCell(state, console);
    cellFromMetric(state);
  }

  // The same in debug mode, answering every pause with an empty line.
  void reduceTraced(const CellParameters& cell, int latticeIndex) {
    state.debugMode = 1;
    for (int k = 0; k < 400; ++k) terminal.queueLine("");
    reduce(cell, latticeIndex);
    state.debugMode = 0;
  }

  // The trace shown at each pause: five rows above the prompt row, the first holding the
  // step number in the first print zone and the parameters in six fields of six columns.
  std::vector<TraceEntry> traceEntries() const {
    std::vector<TraceEntry> entries;
    for (const Screen& screen : terminal.waits()) {
      const std::string row = screen.rowText(screen.row() - 4);
      TraceEntry entry{std::stoi(row.substr(0, 14)), {}};
      for (size_t k = 0; k < 6; ++k) entry.parameters[k] = std::stod(row.substr(14 + 6 * k, 6));
      entries.push_back(entry);
    }
    return entries;
  }

  // The steps applied, read off the trace: after step 2 and steps 5 to 8 an application
  // restarts the pass at 1; step 3 applied skips 4; step 4 is applied whenever it is shown;
  // step 1 applied changes the parameters shown with step 2.
  std::vector<int> appliedSteps() const {
    const std::vector<TraceEntry> entries = traceEntries();
    std::vector<int> steps;
    for (size_t n = 0; n + 1 < entries.size(); ++n) {
      const TraceEntry& now = entries[n];
      const TraceEntry& next = entries[n + 1];
      const bool applied = now.step == 1   ? next.parameters != now.parameters
                           : now.step == 3 ? next.step == 5
                           : now.step == 4 ? true
                                           : next.step == 1;
      if (applied) steps.push_back(now.step);
    }
    return steps;
  }

  // The reduction parameters as left in the metric: A = 100 G(1,1), xi = 200 G(2,3), ...
  std::array<double, 6> parameters() const {
    const MetricTensor& g = state.metric;
    return {std::nearbyint(100.0 * g(1, 1)), std::nearbyint(100.0 * g(2, 2)),
            std::nearbyint(100.0 * g(3, 3)), std::nearbyint(200.0 * g(2, 3)),
            std::nearbyint(200.0 * g(1, 3)), std::nearbyint(200.0 * g(1, 2))};
  }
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
    EXPECT_EQ(fresh.state.reductionStepCount, static_cast<int>(c.steps.size()));
    EXPECT_EQ(fresh.parameters(), c.parameters);
    EXPECT_EQ(fresh.state.cellTransform, c.transform);
    const CellParameters& r = fresh.state.workCell;
    EXPECT_NEAR(r.a, c.reduced.a, 1e-4);
    EXPECT_NEAR(r.b, c.reduced.b, 1e-4);
    EXPECT_NEAR(r.c, c.reduced.c, 1e-4);
    EXPECT_NEAR(r.alpha, c.reduced.alpha, 1e-4);
    EXPECT_NEAR(r.beta, c.reduced.beta, 1e-4);
    EXPECT_NEAR(r.gamma, c.reduced.gamma, 1e-4);

    // Debug mode changes nothing but the screen.
    Reducer plain;
    plain.reduce(c.cell, c.latticeIndex);
    EXPECT_EQ(plain.state.metric, fresh.state.metric);
    EXPECT_EQ(plain.state.cellTransform, fresh.state.cellTransform);
    EXPECT_EQ(plain.terminal.waits().size(), 0u);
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
    EXPECT_EQ(fresh.state.reductionStepCount, 1);
    const auto [i, j, k] = c.diagonal;
    EXPECT_EQ(fresh.state.cellTransform, matrixOf({i, 0, 0, 0, j, 0, 0, 0, k}));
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
  EXPECT_EQ(state.cellTransform, Matrix3::identity());
  EXPECT_EQ(parameters(), (std::array<double, 6>{10000, 10000, 10000, 3473, 3473, 3473}));
  EXPECT_EQ(state.metric(2, 3), stored(3473 / 200.0));
  EXPECT_EQ(state.metric(3, 2), state.metric(2, 3));
  for (float angle : {state.workCell.alpha, state.workCell.beta, state.workCell.gamma}) {
    EXPECT_NEAR(angle, 79.99989, 1e-4);
    EXPECT_LT(angle, 79.9999);
  }
}

TEST_F(ReductionTest, HalfwayValuesQuantiseToEven) {
  // Each 100 G(i,i) and 200 G(i,j) lies exactly halfway between two whole numbers; the
  // cell is already reduced (all acute, A <= B <= C), so step 3 with the identity only.
  state.metric = matrixOf({100.125, 0.3125, 0.1875,  //
                           0.3125, 100.375, 0.0625,  //
                           0.1875, 0.0625, 100.625});
  state.cellTransform = Matrix3::identity();
  reduceCell(state, console);
  EXPECT_EQ(state.reductionStepCount, 1);
  EXPECT_EQ(state.cellTransform, Matrix3::identity());
  // 10012.5, 10037.5, 10062.5, 12.5, 37.5, 62.5.
  EXPECT_EQ(parameters(), (std::array<double, 6>{10012, 10038, 10062, 12, 38, 62}));
  EXPECT_EQ(state.metric(1, 1), stored(100.12));
  EXPECT_EQ(state.metric(2, 3), stored(0.06));
  EXPECT_EQ(state.metric(1, 3), stored(0.19));
  EXPECT_EQ(state.metric(1, 2), stored(0.31));
}

TEST_F(ReductionTest, PublishedTriclinicExample) {
  // The test cell of Krivy & Gruber (1976): reduced to A = 4, B = 9, C = 9, xi = 9, eta = 3,
  // zeta = 4 (A^2), that is 2, 3, 3 with cosines 1/2, 1/4, 1/3.
  reduce(cellOf(3.00, 5.196, 2, 103.9167, 109.4667, 134.8833), 1);
  const CellParameters& r = state.workCell;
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
    const Mat3 m = toMat3(state.cellTransform);
    const Mat3 start = toMat3(state.cellMatrixTable[static_cast<size_t>(8 + c.latticeIndex)]);
    const Mat3 reduction = multiply(m, inverse(start));
    std::array<double, 3> rowSum{};
    for (size_t i = 0; i < 3; ++i) {
      for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(reduction[i][k], std::nearbyint(reduction[i][k]), 1e-4) << i << k;
        rowSum[i] += std::fabs(reduction[i][k]);
      }
    }
    EXPECT_NEAR(determinant(reduction), 1, 1e-5);
    const Mat3 seen = congruence(m, toMat3(state.inputMetric));
    for (size_t i = 0; i < 3; ++i) {
      for (size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(state.metric(static_cast<int>(i + 1), static_cast<int>(j + 1)), seen[i][j],
                    0.005 * rowSum[i] * rowSum[j] + 1e-4)
            << i << j;
      }
    }
  }
}

TEST_F(ReductionTest, GuardIsSilentUpToTwoThousandApplications) {
  state.cellTransform = Matrix3::identity();
  state.reductionStepCount = 1999;
  applyTableMatrix(state, console, 1);
  EXPECT_EQ(state.reductionStepCount, 2000);
  EXPECT_EQ(console.screen().text(), Screen().text());

  // The count restarts with every reduction.
  state.workCell = cellOf(10, 10, 10, 90, 90, 90);
  metricFromCell(state);
  state.cellTransform = Matrix3::identity();
  reduceCell(state, console);
  EXPECT_EQ(state.reductionStepCount, 1);
}

TEST_F(ReductionTest, GuardEndsTheProgramOnTheTwoThousandFirst) {
  state.cellTransform = Matrix3::identity();
  state.reductionStepCount = 2000;
  console.moveTo(5, 10);
  console.setColour(14);
  try {
    applyTableMatrix(state, console, 8);
    FAIL() << "the guard did not fire";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kGuardExitStatus);
  }
  EXPECT_EQ(state.reductionStepCount, 2001);
  // The application is multiplied in before the guard fires.
  EXPECT_EQ(state.cellTransform, matrixOf({1, 0, 0, 0, 1, 0, 1, 1, 1}));
  const Screen& screen = console.screen();
  EXPECT_EQ(screen.trimmedRow(5),
            "         Infinite loop in Krivy & Gruber algorithm! (should not happen)");
  EXPECT_EQ(screen.trimmedRow(6), "Please report this problem case to the author");
  EXPECT_EQ(screen.cell(5, 10).colour, 14);
  EXPECT_EQ(screen.cell(6, 1).colour, 14);
  EXPECT_EQ(screen.row(), 7);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(ReductionTest, DebugTraceShowsParametersAndTransformBeforeEachTest) {
  reduceTraced(cellOf(10, 10, 10, 90, 90, 90), 1);
  ASSERT_FALSE(terminal.waits().empty());
  const Screen& first = terminal.waits().front();
  auto zone = [](std::string item) { return item.append(14 - item.size(), ' '); };
  const std::string expected = zone(" 1 ") + " 10000 10000 10000     0     0     0\n" +
                               zone(" 1 ") + zone(" 0 ") + " 0\n" +  //
                               zone(" 0 ") + zone(" 1 ") + " 0\n" +  //
                               zone(" 0 ") + zone(" 0 ") + " 1\n" +  //
                               " Continue?\n";
  std::string shown;
  for (int row = 1; row <= 5; ++row) shown += first.trimmedRow(row) + "\n";
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(first.cell(1, 2).colour, 15);
  EXPECT_EQ(first.cell(1, 49).colour, 15);
  EXPECT_EQ(first.cell(4, 29).colour, 15);
  EXPECT_EQ(first.cell(5, 2).colour, 4);
  EXPECT_EQ(first.row(), 5);
  EXPECT_EQ(first.column(), 12);

  // Steps 1 to 8 are each shown once, step 4 after 3 as the product is 0; the matrix of
  // step 4 appears from the trace of step 5 on.
  std::vector<int> shownSteps;
  for (const TraceEntry& e : traceEntries()) shownSteps.push_back(e.step);
  EXPECT_EQ(shownSteps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  const Screen& fifth = terminal.waits()[4];
  EXPECT_EQ(fifth.trimmedRow(fifth.row() - 2), zone(" 0 ") + zone("-1 ") + " 0");
  EXPECT_EQ(terminal.pendingInput(), 400u - 8u);
}

TEST_F(ReductionTest, DebugTraceShowsNegativeAndWideParameters) {
  // Cubic I: the parameters turn negative. A cell of edge 110 gives A = 1210000, too wide
  // for "######", shown with the percent sign.
  reduceTraced(cellOf(10, 10, 10, 90, 90, 90), 2);
  bool negativeShown = false;
  for (const Screen& screen : terminal.waits()) {
    if (screen.rowText(screen.row() - 4).substr(14, 36) == "  7500  7500  7500 -5000 -5000 -5000") {
      negativeShown = true;
    }
  }
  EXPECT_TRUE(negativeShown);

  Reducer wide;
  wide.reduceTraced(cellOf(110, 110, 110, 90, 90, 90), 1);
  const Screen& first = wide.terminal.waits().front();
  EXPECT_EQ(first.trimmedRow(first.row() - 4).substr(14, 10), "%1210000 %");
}

}  // namespace
}  // namespace durnix
