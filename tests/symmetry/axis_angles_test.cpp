// Angles between the two-fold axes in use and their perpendicular-partner counts.
#include "symmetry/axis_angles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "symmetry_fixture.h"

namespace durnix {
namespace {

using namespace symmetry_testing;

using AxisAngles = SymmetryTest;

TEST_F(AxisAngles, CountsAndExtremesOfKnownLattices) {
  struct Partners {
    std::array<int, 3> row;
    int count;
  };
  struct Case {
    const char* name;
    CellParameters cell;
    int axes;
    std::vector<Partners> partners;  // every axis in use
    std::vector<double> angles;      // the folded angles that occur between different axes
    double maxAngle, minAngle;
  } cases[] = {
      {"primitive cubic",
       cellOf(10, 10, 10, 90, 90, 90),
       9,
       {{{0, 0, 1}, 4},
        {{0, 1, 0}, 4},
        {{1, 0, 0}, 4},
        {{0, 1, -1}, 2},
        {{0, 1, 1}, 2},
        {{1, -1, 0}, 2},
        {{1, 1, 0}, 2},
        {{1, 0, -1}, 2},
        {{1, 0, 1}, 2}},
       {90, 120, 135},
       135,
       90},
      {"hexagonal",
       cellOf(5, 5, 8, 90, 90, 120),
       7,
       {{{0, 0, 1}, 6},
        {{1, 0, 0}, 2},
        {{0, 1, 0}, 2},
        {{1, 1, 0}, 2},
        {{1, -1, 0}, 2},
        {{1, 2, 0}, 2},
        {{2, 1, 0}, 2}},
       {90, 120, 150},
       150,
       90},
      {"rhombohedral",
       cellOf(6, 6, 6, 80, 80, 80),
       3,
       {{{1, -1, 0}, 0}, {{1, 0, -1}, 0}, {{0, 1, -1}, 0}},
       {120},
       120,
       120},
      {"orthorhombic, three perpendicular axes",
       cellOf(5, 6, 7, 90, 90, 90),
       3,
       {{{1, 0, 0}, 2}, {{0, 1, 0}, 2}, {{0, 0, 1}, 2}},
       {90},
       90,
       90},
      {"monoclinic, one axis", cellOf(5, 6, 7, 90, 100, 90), 1, {{{0, 1, 0}, 0}}, {}, 0, 180},
      {"triclinic, no axis", cellOf(5.1, 6.3, 7.7, 81, 73, 67), 0, {}, {}, 0, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(searchCell(c.cell, P));
    ASSERT_EQ(axes.count, c.axes);
    angles = computeAxisAngles(axes, lattice.criterion);
    EXPECT_NEAR(angles.largest, c.maxAngle, 1e-3);
    EXPECT_NEAR(angles.smallest, c.minAngle, 1e-3);
    for (const Partners& p : c.partners) {
      const int j = axisNumber(p.row[0], p.row[1], p.row[2]);
      ASSERT_GT(j, 0);
      EXPECT_EQ(axis(j).partners, p.count) << pairOf(axis(j));
    }
    for (int i = 1; i <= c.axes; ++i) {
      for (int j = 1; j <= c.axes; ++j) {
        SCOPED_TRACE(::testing::Message() << "axes " << i << ", " << j);
        const float angle = axis(i).angles[static_cast<size_t>(j - 1)];
        if (i == j) {
          EXPECT_EQ(angle, 0.0f);
          continue;
        }
        EXPECT_EQ(angle, axis(j).angles[static_cast<size_t>(i - 1)]);
        bool known = false;
        for (double a : c.angles) known = known || std::fabs(angle - a) < 1e-3;
        EXPECT_TRUE(known) << angle;
      }
    }
  }
}

// Exactly perpendicular rows of a rectangular cell meet at exactly 90 degrees.
// The angles kept from pass to pass by the axes' tags are those worked out afresh, bit for
// bit, however the sorts move the axes and however many of them later passes drop; so are
// the range and the partner counts.
TEST_F(AxisAngles, KeptPairAnglesFollowTheirAxesThroughSortsAndDrops) {
  struct Case {
    const char* name;
    CellParameters cell;
    Centring centring;
  } cases[] = {
      {"pseudo-cubic", cellOf(10, 10.02, 9.99, 90.2, 89.9, 90.1), P},
      {"pseudo-hexagonal", cellOf(5, 5.01, 8, 90.3, 89.8, 120.2), P},
      {"face-centred pseudo-cubic", cellOf(8, 8.01, 7.99, 90, 90.1, 89.8), Centring::F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(searchCell(c.cell, c.centring));
    ASSERT_GE(axes.count, 7);
    if (axes.count > 9) {
      sortAxes(axes, &TwoFoldAxis::deviation);
      axes.count = 9;
    }
    AxisTags tags;
    for (int j = 1; j <= axes.count; ++j) tags[static_cast<size_t>(j)] = static_cast<uint8_t>(j);
    PairAngles pairs;
    // Passes as the descent makes them: orders by partner keys and by deviation, each
    // dropping the last axis; the first pass works every angle out.
    for (int pass = 0; axes.count >= 1; ++pass) {
      SCOPED_TRACE(::testing::Message() << "pass " << pass << ", " << axes.count << " axes");
      if (pass % 2 == 1) {
        countPerpendicularPartners(axes, lattice.criterion, pairs, tags);
        AxisKeys keys{};
        for (int j = 1; j <= axes.count; ++j) {
          keys[static_cast<size_t>(j)] = stored(1000.0 * (6.0 - axes[j].partners) - j);
        }
        sortAxes(axes, keys, &tags);
      } else {
        sortAxes(axes, &TwoFoldAxis::deviation, &tags);
      }
      AxisSet fresh = axes;
      const AngleRange expected = computeAxisAngles(fresh, lattice.criterion);
      AxisSet counted = axes;
      countPerpendicularPartners(counted, lattice.criterion, partnerBound(lattice.criterion));
      // After the partner keys' order the counts are in hand and stay as they moved.
      const AngleRange kept =
          computeAxisAngles(axes, lattice.criterion, pairs, tags, pass % 2 == 1);
      EXPECT_EQ(kept.largest, expected.largest);
      EXPECT_EQ(kept.smallest, expected.smallest);
      for (int j = 1; j <= axes.count; ++j) {
        SCOPED_TRACE(::testing::Message() << "axis " << j);
        EXPECT_EQ(axes[j].angles, fresh[j].angles);
        EXPECT_EQ(axes[j].partners, fresh[j].partners);
        EXPECT_EQ(axes[j].partners, counted[j].partners);
      }
      axes.count = static_cast<int16_t>(axes.count - 1);
    }
  }
}

TEST_F(AxisAngles, PerpendicularRowsOfARectangularCellGiveExactlyNinety) {
  ASSERT_NO_FATAL_FAILURE(searchCell(cellOf(5, 6, 7, 90, 90, 90), P));
  angles = computeAxisAngles(axes, lattice.criterion);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(axis(i).angles[static_cast<size_t>(j - 1)], i == j ? 0.0f : 90.0f);
  }
  EXPECT_EQ(angles.largest, 90.0f);
  EXPECT_EQ(angles.smallest, 90.0f);
}

// Two axes in the x-y plane: (1, 0, 0) and (c, sqrt(1 - c^2), 0), whose dot product is c.
class AxisPairAngle : public SymmetryTest {
 protected:
  void setPair(double c) {
    axes.count = 2;
    axis(1).unitVector[0] = 1;
    axis(1).unitVector[1] = 0;
    axis(1).unitVector[2] = 0;
    axis(2).unitVector[0] = stored(c);
    axis(2).unitVector[1] = stored(std::sqrt(1 - c * c));
    axis(2).unitVector[2] = 0;
  }
};

TEST_F(AxisPairAngle, DotProductBelowTheLimitIsARightAngleAndTheCountIsStrict) {
  struct Case {
    const char* name;
    double dot;
    double criterion;
    bool exactlyNinety;
    int partners;
  } cases[] = {
      // Below 1e-5 the angle is 90 exactly, perpendicular for any positive criterion, even
      // one far smaller than the 0.0005 degrees that the dot product would give.
      {"dot 9e-6, criterion 1e-4", 9e-6, 1e-4, true, 1},
      {"dot -9e-6, criterion 1e-4", -9e-6, 1e-4, true, 1},
      {"dot 2e-5, criterion 1e-4", 2e-5, 1e-4, false, 0},
      {"dot 2e-5, criterion 0.01", 2e-5, 0.01, false, 1},
      // At 90 + criterion the pair does not count: with criterion 0, exactly 90 is not
      // perpendicular.
      {"dot 0, criterion 0", 0, 0, true, 0},
      {"dot 9e-6, criterion 0", 9e-6, 0, true, 0},
      // 90.573 degrees: counted only by a criterion above 0.573.
      {"dot -0.01, criterion 0.57", -0.01, 0.57, false, 0},
      {"dot -0.01, criterion 0.58", -0.01, 0.58, false, 1},
      {"dot 0.01, criterion 0.58", 0.01, 0.58, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setPair(c.dot);
    lattice.criterion = stored(c.criterion);
    angles = computeAxisAngles(axes, lattice.criterion);
    const double expected = 90 + std::asin(std::fabs(c.dot)) * 180 / std::numbers::pi;
    if (c.exactlyNinety) {
      EXPECT_EQ(axis(1).angles[1], 90.0f);
    } else {
      EXPECT_NEAR(axis(1).angles[1], expected, 1e-5);
      EXPECT_GT(axis(1).angles[1], 90.0f);
    }
    EXPECT_EQ(axis(2).angles[0], axis(1).angles[1]);
    EXPECT_EQ(axis(1).partners, c.partners);
    EXPECT_EQ(axis(2).partners, c.partners);
    EXPECT_EQ(angles.largest, axis(1).angles[1]);
    EXPECT_EQ(angles.smallest, axis(1).angles[1]);
  }
}

TEST_F(AxisPairAngle, AnglesAreFoldedIntoNinetyToOneEighty) {
  struct Case {
    double dot;
    double angle;
  } cases[] = {
      {0.5, 120},
      {-0.5, 120},
      {std::sqrt(0.5), 135},
      {-std::sqrt(0.5), 135},
      {std::sqrt(0.75), 150},
      {-std::sqrt(0.75), 150},
      {1, 180},
      {-1, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "dot " << c.dot);
    setPair(c.dot);
    angles = computeAxisAngles(axes, lattice.criterion);
    EXPECT_NEAR(axis(1).angles[1], c.angle, 1e-3);
    EXPECT_EQ(axis(1).partners, 0);
  }
}

TEST_F(AxisPairAngle, NoPairLeavesTheExtremesAtZeroAndOneEighty) {
  for (const int16_t count : {int16_t{1}, int16_t{0}}) {
    SCOPED_TRACE(::testing::Message() << count << " axes");
    setPair(0);
    axis(1).partners = 5;
    axis(1).angles[0] = 33;
    axes.count = count;
    angles = computeAxisAngles(axes, lattice.criterion);
    EXPECT_EQ(angles.largest, 0.0f);
    EXPECT_EQ(angles.smallest, 180.0f);
    if (count == 1) {
      EXPECT_EQ(axis(1).partners, 0.0f);
      EXPECT_EQ(axis(1).angles[0], 0.0f);
    }
  }
}

}  // namespace
}  // namespace durnix
