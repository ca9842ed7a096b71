// The two-fold axis search: the axes of known lattices, the acceptance limit, the pruning of
// a full list and the length order of the lattice rows. The console program's progress bar
// is tested with its screens (tests/driver/core_screens_test.cpp).
#include "symmetry/axis_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "symmetry_fixture.h"

namespace durnix {
namespace {

using namespace symmetry_testing;

using AxisSearch = SymmetryTest;
using LatticeRowOrder = SymmetryTest;

// Length of the direct row [u v w] in the reduced metric, in double.
double rowLengthIn(const MetricTensor& g, const AxisPair& p) {
  const double t[3] = {static_cast<double>(p.u), static_cast<double>(p.v),
                       static_cast<double>(p.w)};
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) sum += t[i] * g(i + 1, j + 1) * t[j];
  }
  return std::sqrt(sum);
}

TEST_F(AxisSearch, KnownLatticesGiveTheirAxesInSearchOrder) {
  struct Case {
    const char* name;
    CellParameters cell;
    std::vector<AxisPair> axes;  // in the order of the reciprocal rows of the list
    double largestDelta;
  } cases[] = {
      {"primitive cubic, edge 10",
       cellOf(10, 10, 10, 90, 90, 90),
       {{0, 0, 1, 0, 0, 1, 1},
        {0, 1, -1, 0, 1, -1, 2},
        {0, 1, 0, 0, 1, 0, 1},
        {0, 1, 1, 0, 1, 1, 2},
        {1, -1, 0, 1, -1, 0, 2},
        {1, 0, -1, 1, 0, -1, 2},
        {1, 0, 0, 1, 0, 0, 1},
        {1, 0, 1, 1, 0, 1, 2},
        {1, 1, 0, 1, 1, 0, 2}},
       1e-4},
      {"hexagonal 5, 5, 8, gamma 120",
       cellOf(5, 5, 8, 90, 90, 120),
       {{0, 0, 1, 0, 0, 1, 1},
        {1, 2, 0, 0, 1, 0, 2},
        {0, 1, 0, 1, -2, 0, 2},
        {1, -1, 0, 1, -1, 0, 2},
        {2, 1, 0, 1, 0, 0, 2},
        {1, 1, 0, 1, 1, 0, 2},
        {1, 0, 0, 2, -1, 0, 2}},
       0.02},
      {"rhombohedral 6, 80 degrees",
       cellOf(6, 6, 6, 80, 80, 80),
       {{0, 1, -1, 0, 1, -1, 2}, {1, -1, 0, 1, -1, 0, 2}, {1, 0, -1, 1, 0, -1, 2}},
       0.02},
      {"orthorhombic 5, 6, 7",
       cellOf(5, 6, 7, 90, 90, 90),
       {{0, 0, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 0, 1}, {1, 0, 0, 1, 0, 0, 1}},
       1e-4},
      {"monoclinic 5, 6, 7, beta 100", cellOf(5, 6, 7, 90, 100, 90), {{0, 1, 0, 0, 1, 0, 1}}, 1e-4},
      {"triclinic 5.1, 6.3, 7.7, 81, 73, 67", cellOf(5.1, 6.3, 7.7, 81, 73, 67), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The partner count and the angles belong to the angle computation: a slot the search
    // fills is cleared first, so nothing of an earlier use of the slot remains in them.
    ASSERT_NO_FATAL_FAILURE(searchCell(c.cell, P));
    EXPECT_EQ(axesInUse(), c.axes);
    EXPECT_EQ(axes.count, static_cast<int>(c.axes.size()));
    EXPECT_EQ(axes.found, static_cast<int>(c.axes.size()));
    for (int j = 1; j <= axes.count; ++j) {
      SCOPED_TRACE(::testing::Message() << pairOf(axis(j)));
      EXPECT_GE(axis(j).deviation, 0.0f);
      EXPECT_LE(axis(j).deviation, c.largestDelta);
      EXPECT_NEAR(axis(j).length, rowLengthIn(reducedMetric, pairOf(axis(j))), 1e-4);
      const double norm =
          std::hypot(axis(j).unitVector[0], axis(j).unitVector[1], axis(j).unitVector[2]);
      EXPECT_NEAR(norm, 1.0, 1e-6);
      EXPECT_EQ(axis(j).partners, 0.0f);
      for (float angle : axis(j).angles) EXPECT_EQ(angle, 0.0f);
    }
  }
}

// A pair whose tan^2 is exactly the stored criterionTan2 is accepted; the next smaller
// criterion rejects it. The frames are those of rectangular cells with edges that are powers
// of two, with the rounding residues of their right angles removed, so that tan^2 of these
// pairs is exactly 1/4 (a deviation of atn(1/2), about 26.57 degrees).
TEST_F(AxisSearch, PairExactlyAtTheCriterionIsAccepted) {
  const double delta = std::atan(0.5) * 180 / std::numbers::pi;
  struct Case {
    CellParameters cell;
    AxisPair pair;
  } cases[] = {
      {cellOf(8, 8, 8, 90, 90, 90), {2, 1, 0, 1, 0, 0, 2}},  // |t x r|^2 = 1 = 4 x 1/4
      {cellOf(8, 8, 8, 90, 90, 90), {1, 0, 0, 2, 1, 0, 2}},
      {cellOf(4, 8, 8, 90, 90, 90), {1, 1, 0, 0, 1, 0, 1}},  // |t x r|^2 = (4/8)^2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.pair << " in " << c.cell.a << " " << c.cell.b << " " << c.cell.c);
    ASSERT_NO_FATAL_FAILURE(searchCell(c.cell, P));
    Frame& frame = lattice.frame;
    frame.ortho(2, 1) = frame.ortho(3, 1) = frame.ortho(3, 2) = 0;
    frame.frac(2, 1) = frame.frac(3, 1) = frame.frac(3, 2) = 0;
    for (int i = 1; i <= 3; ++i) {
      const float edge = i == 1 ? c.cell.a : i == 2 ? c.cell.b : c.cell.c;
      ASSERT_EQ(frame.ortho(i, i), edge);
      ASSERT_EQ(frame.frac(i, i), 1 / edge);
    }
    lattice.rows = latticeRowsOf(tableLatticeRows(), frame.ortho, false);
    auto found = [&] {
      for (int j = 1; j <= axes.count; ++j) {
        if (pairOf(axis(j)) == c.pair) return j;
      }
      return 0;
    };
    axes = searchAxes(lattice.rows, frame, 0.25f);
    ASSERT_LE(axes.found, 100);  // nothing pruned
    const int j = found();
    ASSERT_GT(j, 0) << "rejected at its own tan^2";
    EXPECT_NEAR(axis(j).deviation, delta, 1e-4);
    const int16_t atTheLimit = axes.found;
    axes = searchAxes(lattice.rows, frame, std::nextafter(0.25f, 0.0f));
    EXPECT_EQ(found(), 0) << "accepted below its tan^2";
    EXPECT_LT(axes.found, atTheLimit);
  }
}

// One accepted pair of the search, worked out from the ideal cube.
struct ModelPair {
  AxisPair pair;
  double delta;
};

// Every pair of rows of the list with index product 1 or 2 whose directions in a cube agree
// within `criterion` degrees, in the order of the search (reciprocal rows outside).
std::vector<ModelPair> cubePairsWithin(const LatticeRowList& rows, double criterion) {
  std::vector<ModelPair> pairs;
  for (size_t p = 1; p <= 37; ++p) {
    for (size_t q = 1; q <= 37; ++q) {
      const LatticeRow& r = rows[p];
      const LatticeRow& t = rows[q];
      const int n = std::abs(t[0] * r[0] + t[1] * r[1] + t[2] * r[2]);
      if (n != 1 && n != 2) continue;
      const double cross[3] = {static_cast<double>(t[1] * r[2] - t[2] * r[1]),
                               static_cast<double>(t[2] * r[0] - t[0] * r[2]),
                               static_cast<double>(t[0] * r[1] - t[1] * r[0])};
      const double delta =
          std::atan(std::hypot(cross[0], cross[1], cross[2]) / n) * 180 / std::numbers::pi;
      if (delta <= criterion) pairs.push_back({{t[0], t[1], t[2], r[0], r[1], r[2], n}, delta});
    }
  }
  return pairs;
}

// Far more pairs than the 100 slots: the list is cut to its 50 smallest deviations whenever
// the 101st record arrives, while axesFound counts every accepted pair. None of these
// criteria lies near the deviation of a cube pair, so the model decides every pair plainly.
TEST_F(AxisSearch, FullListIsCutToItsFiftyBestWhileAllPairsAreCounted) {
  for (const double criterion : {40.0, 50.0, 55.0}) {
    SCOPED_TRACE(::testing::Message() << "criterion " << criterion);
    setCriteria(criterion, 0.1);
    ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(10, 10, 10, 90, 90, 90), P));
    const std::vector<ModelPair> model = cubePairsWithin(lattice.rows.rows, criterion);
    const int accepted = static_cast<int>(model.size());
    EXPECT_EQ(axes.found, accepted);
    if (accepted <= 100) {
      // Nothing pruned: every accepted pair in the order of the search.
      ASSERT_EQ(axes.count, accepted);
      for (int j = 1; j <= accepted; ++j) {
        EXPECT_EQ(pairOf(axis(j)), model[static_cast<size_t>(j - 1)].pair) << "axis " << j;
        EXPECT_NEAR(axis(j).deviation, model[static_cast<size_t>(j - 1)].delta, 1e-3);
      }
      continue;
    }
    // Cut to 50 at the 101st pair and again at every refill of the list.
    const int expectedCount = 51 + (accepted - 101) % 50;
    ASSERT_EQ(axes.count, expectedCount);
    // The survivors of the last cut stand first, in ascending deviation...
    for (int j = 2; j <= 50; ++j)
      EXPECT_LE(axis(j - 1).deviation, axis(j).deviation) << "axis " << j;
    // ...followed by the pairs accepted after that cut, in search order.
    const int tail = expectedCount - 50;
    for (int j = 51; j <= expectedCount; ++j) {
      EXPECT_EQ(pairOf(axis(j)), model[static_cast<size_t>(accepted - tail + (j - 51))].pair)
          << "axis " << j;
    }
    // No pair that was dropped fits better than the worst survivor of the cuts.
    const float cutOff = axis(50).deviation;
    std::vector<AxisPair> kept = axesInUse();
    for (const ModelPair& m : model) {
      const auto it = std::find(kept.begin(), kept.end(), m.pair);
      if (it == kept.end()) {
        EXPECT_GE(m.delta, cutOff - 1e-3) << "dropped " << m.pair;
      } else {
        kept.erase(it);  // each accepted pair appears at most once
      }
    }
  }
}

// The search in an order of its own (sorted by length, or reversed and left unsorted) finds
// the very axes of the table's order, each with the same deviation bit for bit, taken
// reciprocal row by reciprocal row and within one by direct row, in that order's positions.
TEST_F(AxisSearch, AnyRowOrderFindsTheTableOrdersAxesInItsOwnOrder) {
  struct Case {
    const char* name;
    CellParameters cell;
    Centring centring;
    double criterion;
  } cases[] = {
      {"cube, rows of equal length", cellOf(10, 10, 10, 90, 90, 90), P, 1.0},
      {"body-centred cube", cellOf(7, 7, 7, 90, 90, 90), Centring::I, 1.0},
      {"hexagonal", cellOf(5, 5, 8, 90, 90, 120), P, 1.0},
      {"rhombohedral on hexagonal axes", cellOf(6, 6, 15, 90, 90, 120), Centring::R, 1.0},
      {"pseudo-tetragonal, wide criterion", cellOf(5, 5.02, 9, 90.3, 89.8, 90), P, 3.0},
      {"long monoclinic cell", cellOf(4, 29, 7, 90, 117, 90), Centring::C, 2.0},
      {"triclinic, wide criterion", cellOf(6.1, 7.3, 8.2, 77, 81, 69), P, 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setCriteria(c.criterion, 0.1);
    sortRowsByLength = false;
    rowOrder = tableLatticeRows();
    ASSERT_NO_FATAL_FAILURE(searchCell(c.cell, c.centring));
    ASSERT_LE(axes.found, 100) << "no pruning: the set of pairs does not depend on the order";
    const std::vector<TwoFoldAxis> inTableOrder = axes.inUse();
    LatticeRowList reversed = tableLatticeRows();
    std::reverse(reversed.begin() + 1, reversed.end());
    for (const bool sorted : {true, false}) {
      SCOPED_TRACE(sorted ? "sorted by length" : "reversed table order");
      sortRowsByLength = sorted;
      rowOrder = sorted ? tableLatticeRows() : reversed;
      ASSERT_NO_FATAL_FAILURE(searchCell(c.cell, c.centring));
      ASSERT_NE(lattice.rows.rows, tableLatticeRows());
      // Positions of the rows in the order in hand, for the expected order of the axes.
      auto position = [&](const std::array<float, 3>& row) {
        for (size_t i = 1; i <= 37; ++i) {
          const LatticeRow& r = lattice.rows.rows[i];
          if (r[0] == row[0] && r[1] == row[1] && r[2] == row[2]) return i;
        }
        ADD_FAILURE() << "no row " << row[0] << " " << row[1] << " " << row[2];
        return size_t{0};
      };
      std::vector<TwoFoldAxis> expected = inTableOrder;
      std::stable_sort(expected.begin(), expected.end(), [&](const auto& x, const auto& y) {
        const size_t px = position(x.reciprocal), py = position(y.reciprocal);
        return px != py ? px < py : position(x.direct) < position(y.direct);
      });
      const std::vector<TwoFoldAxis> found = axes.inUse();
      EXPECT_EQ(axes.found, static_cast<int16_t>(inTableOrder.size()));
      ASSERT_EQ(found.size(), expected.size());
      for (size_t j = 0; j < found.size(); ++j) {
        SCOPED_TRACE(::testing::Message() << "axis " << j + 1);
        EXPECT_EQ(pairOf(found[j]), pairOf(expected[j]));
        EXPECT_EQ(found[j].deviation, expected[j].deviation);
        EXPECT_EQ(found[j].unitVector, expected[j].unitVector);
      }
    }
  }
}

// The lengths that latticeRowsOf gives the rows `rows` in the frame whose O is `ortho`.
std::vector<float> lengthsOf(const Matrix3& ortho, const LatticeRowList& rows) {
  const LatticeRows unsorted = latticeRowsOf(rows, ortho, false);
  return {unsorted.length.begin() + 1, unsorted.length.end()};
}

// `rows` ordered by ascending length, rows of equal length in their given order.
LatticeRowList stablySortedByLength(const LatticeRowList& rows, const std::vector<float>& length) {
  std::vector<size_t> order(37);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t x, size_t y) { return length[x] < length[y]; });
  LatticeRowList sorted{};
  for (size_t i = 0; i < 37; ++i) sorted[i + 1] = rows[order[i] + 1];
  return sorted;
}

// Each row's geometry and length belong to the row that now stands at its place.
void expectGeometryFollowsRows(const LatticeRows& rows, const Matrix3& ortho) {
  for (size_t i = 1; i <= 37; ++i) {
    SCOPED_TRACE(::testing::Message() << "row " << i);
    const std::array<float, 3> cartesian = cartesianOf(rows.rows[i], ortho);
    const auto& g = rows.geometry[i];
    const double x = cartesian[0], y = cartesian[1], z = cartesian[2];
    EXPECT_EQ(g[7], cartesian[0]);
    EXPECT_EQ(g[8], cartesian[1]);
    EXPECT_EQ(g[9], cartesian[2]);
    EXPECT_EQ(g[1], stored(x * x));
    EXPECT_EQ(g[6], stored(z * y));
    EXPECT_NEAR(rows.length[i], std::sqrt(x * x + y * y + z * z), 1e-5);
  }
}

// Which settings of the console sort the rows is tested with the console program
// (tests/driver/core_screens_test.cpp).
TEST_F(LatticeRowOrder, RowsKeepTheirStoredOrderWithoutSorting) {
  const LatticeRowList& table = tableLatticeRows();
  sortRowsByLength = false;
  // Cells one after the other, each starting from the order the one before left: none of
  // them changes the order.
  const CellParameters cells[] = {cellOf(5, 6, 7, 90, 90, 90), cellOf(10, 10, 10, 90, 90, 90),
                                  cellOf(5, 5, 8, 90, 90, 120)};
  for (const CellParameters& cell : cells) {
    SCOPED_TRACE(::testing::Message() << cell.a << " " << cell.b << " " << cell.c);
    ASSERT_NO_FATAL_FAILURE(searchCell(cell, P));
    EXPECT_EQ(lattice.rows.rows, table);
    expectGeometryFollowsRows(lattice.rows, lattice.frame.ortho);
  }
}

TEST_F(LatticeRowOrder, SortingByLengthCarriesTheOrderIntoTheNextCell) {
  const LatticeRowList& table = tableLatticeRows();
  sortRowsByLength = true;
  ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(5, 6, 7, 90, 90, 90), P));
  const LatticeRowList afterFirst = lattice.rows.rows;
  EXPECT_EQ(afterFirst, stablySortedByLength(table, lengthsOf(lattice.frame.ortho, table)));
  EXPECT_EQ(afterFirst[1], (LatticeRow{1, 0, 0}));
  EXPECT_EQ(afterFirst[2], (LatticeRow{0, 1, 0}));
  EXPECT_EQ(afterFirst[3], (LatticeRow{0, 0, 1}));
  for (int i = 2; i <= 37; ++i) {
    EXPECT_LE(lattice.rows.length[static_cast<size_t>(i - 1)],
              lattice.rows.length[static_cast<size_t>(i)]);
  }
  expectGeometryFollowsRows(lattice.rows, lattice.frame.ortho);
  // The axis search walks the rows in their new order.
  EXPECT_EQ(axesInUse(), (std::vector<AxisPair>{
                             {1, 0, 0, 1, 0, 0, 1}, {0, 1, 0, 0, 1, 0, 1}, {0, 0, 1, 0, 0, 1, 1}}));

  // A cube: its rows of equal length keep the order of the previous cell, not of the table.
  ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(10, 10, 10, 90, 90, 90), P));
  const LatticeRowList afterCube = lattice.rows.rows;
  EXPECT_EQ(afterCube,
            stablySortedByLength(afterFirst, lengthsOf(lattice.frame.ortho, afterFirst)));
  EXPECT_NE(afterCube, stablySortedByLength(table, lengthsOf(lattice.frame.ortho, table)));
  EXPECT_EQ(afterCube[1], (LatticeRow{1, 0, 0}));
  EXPECT_EQ(afterCube[3], (LatticeRow{0, 0, 1}));
  EXPECT_EQ(pairOf(axis(1)), (AxisPair{1, 0, 0, 1, 0, 0, 1}));
  expectGeometryFollowsRows(lattice.rows, lattice.frame.ortho);

  // With sorting off again the order stays as the last sort left it.
  sortRowsByLength = false;
  ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(5, 6, 7, 90, 90, 90), P));
  EXPECT_EQ(lattice.rows.rows, afterCube);
  expectGeometryFollowsRows(lattice.rows, lattice.frame.ortho);
}

}  // namespace
}  // namespace durnix
