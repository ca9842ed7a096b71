// The stable sort of the axis list by one member.
#include "symmetry/axis_sort.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "axis_values.h"

namespace durnix {
namespace {

using testing::kAxisValueCount;
using testing::kFirstAngleValue;
using testing::valuesOf;

// Axis record number `id`: value n (0..21) holds id * 100 + n + 1, the angles hold
// -(id * 100 + n + 1), so that every value shows where it came from.
TwoFoldAxis taggedAxis(int id) {
  std::array<float, kAxisValueCount> values{};
  for (size_t n = 0; n < kAxisValueCount; ++n) {
    const float tag = static_cast<float>(id * 100 + static_cast<int>(n) + 1);
    values[n] = n < kFirstAngleValue ? tag : -tag;
  }
  return testing::axisOfValues(values);
}

class AxisSort : public ::testing::Test {
 protected:
  // Axes 1..keys.size() tagged 1, 2, ... with their keys in `key`; one more tagged record
  // beyond axisCount with the smallest key of all.
  void fill(float TwoFoldAxis::*key, const std::vector<float>& keys) {
    axes.count = static_cast<int16_t>(keys.size());
    for (size_t j = 1; j <= keys.size() + 1; ++j) {
      axes.list[j] = taggedAxis(static_cast<int>(j));
      axes.list[j].*key = j <= keys.size() ? keys[j - 1] : -1000;
    }
  }

  // The tags (first value / 100) of axes 1..count.
  std::vector<int> order(int count) const {
    std::vector<int> ids;
    for (int j = 1; j <= count; ++j) {
      ids.push_back(static_cast<int>(axes.list[static_cast<size_t>(j)].direct[0]) / 100);
    }
    return ids;
  }

  AxisSet axes{};
};

TEST_F(AxisSort, AscendingWithEqualKeysInTheirOrderAndOnlyTheAnglesStaying) {
  constexpr auto deviation = &TwoFoldAxis::deviation;
  struct Case {
    const char* name;
    float TwoFoldAxis::*key;
    std::vector<float> keys;
    std::vector<int> order;
  } cases[] = {
      {"deviations with ties", deviation, {3, 1, 2, 1, 3, 0}, {6, 2, 4, 3, 1, 5}},
      {"all equal", deviation, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 2, 3, 4}},
      {"descending", deviation, {5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}},
      {"already ascending", deviation, {-1, 0, 0, 2}, {1, 2, 3, 4}},
      {"partner keys",
       &TwoFoldAxis::partners,
       {4010, 2010, 4014.142f, 2010, 4010, 14.1f, 2010, 4014.142f, 4010},
       {6, 2, 4, 7, 1, 5, 9, 3, 8}},
      {"keys differing in the last bit",
       deviation,
       {1.0f, std::nextafter(1.0f, 0.0f), 1.0f},
       {2, 1, 3}},
      {"one axis", deviation, {9}, {1}},
      {"NaN keys stay, the axes between them sorted among themselves",
       deviation,
       {3, 1, std::nanf(""), 2, 0, std::nanf(""), -1, -2},
       {2, 1, 3, 5, 4, 6, 8, 7}},
      {"zeros of either sign are equal", deviation, {0.0f, -0.0f, -1, 0.0f}, {3, 1, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill(c.key, c.keys);
    sortAxes(axes, c.key);
    const int count = static_cast<int>(c.keys.size());
    EXPECT_EQ(order(count), c.order);
    for (int j = 1; j <= count; ++j) {
      SCOPED_TRACE(::testing::Message() << "position " << j);
      const TwoFoldAxis& axis = axes.list[static_cast<size_t>(j)];
      const int id = c.order[static_cast<size_t>(j - 1)];
      TwoFoldAxis original = taggedAxis(id);
      original.*c.key = c.keys[static_cast<size_t>(id - 1)];
      const auto seen = valuesOf(axis), moved = valuesOf(original),
                 resident = valuesOf(taggedAxis(j));
      for (size_t n = 0; n < kAxisValueCount; ++n) {
        // The angles stay with the position, not with the axis.
        // Bit for bit, so that a NaN or the sign of a zero shows which axis it came with.
        EXPECT_EQ(std::bit_cast<uint32_t>(seen[n]),
                  std::bit_cast<uint32_t>(n < kFirstAngleValue ? moved[n] : resident[n]))
            << "value " << n;
      }
    }
    // The record beyond axisCount is not part of the sort.
    EXPECT_EQ(axes.list[static_cast<size_t>(count + 1)].direct[0], (count + 1) * 100 + 1);
  }
}

// Keys of their own (the passes' partner keys) move with their axes, and the partner counts
// move with the axes as every member but the angles does.
TEST_F(AxisSort, OwnKeysMoveWithTheirAxes) {
  fill(&TwoFoldAxis::deviation, {0, 0, 0, 0});
  AxisKeys keys{};
  const float given[] = {4010, 2010, 4014.142f, 14.1f};
  for (size_t j = 1; j <= 4; ++j) keys[j] = given[j - 1];
  keys[5] = -1;  // beyond the axes in use
  sortAxes(axes, keys);
  EXPECT_EQ(order(4), (std::vector<int>{4, 2, 1, 3}));
  EXPECT_EQ(std::vector<float>(keys.begin() + 1, keys.begin() + 5),
            (std::vector<float>{14.1f, 2010, 4010, 4014.142f}));
  EXPECT_EQ(keys[5], -1);
  for (int j = 1; j <= 4; ++j) {
    const int id = order(4)[static_cast<size_t>(j - 1)];
    EXPECT_EQ(axes[j].partners, taggedAxis(id).partners) << "position " << j;
    EXPECT_EQ(axes[j].angles, taggedAxis(j).angles) << "position " << j;
  }
}

TEST_F(AxisSort, EmptyListIsLeftAlone) {
  fill(&TwoFoldAxis::deviation, {});
  axes.count = 0;
  sortAxes(axes, &TwoFoldAxis::deviation);
  EXPECT_EQ(axes.list[1].direct[0], 101);
  EXPECT_EQ(axes.list[1].deviation, -1000);
}

}  // namespace
}  // namespace durnix
