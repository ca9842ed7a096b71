// The stable sort of the axis list by one numbered field.
#include "symmetry/axis_sort.h"

#include <gtest/gtest.h>

#include <vector>

#include "analysis/analysis_state.h"

namespace durnix {
namespace {

// Axis record number `id`: field f holds id * 100 + f, the angle fields 14..22 hold
// -(id * 100 + f), so that every field shows where it came from.
TwoFoldAxis taggedAxis(int id) {
  TwoFoldAxis axis{};
  for (int f = 1; f <= 22; ++f) {
    const float tag = static_cast<float>(id * 100 + f);
    axis[f] = f <= 13 ? tag : -tag;
  }
  return axis;
}

class AxisSort : public ::testing::Test {
 protected:
  // Axes 1..keys.size() tagged 1, 2, ... with their keys in `field`; one more tagged record
  // beyond axisCount with the smallest key of all.
  void fill(int field, const std::vector<float>& keys) {
    state.axisCount = static_cast<int16_t>(keys.size());
    for (size_t j = 1; j <= keys.size() + 1; ++j) {
      state.axisList[j] = taggedAxis(static_cast<int>(j));
      state.axisList[j][field] = j <= keys.size() ? keys[j - 1] : -1000;
    }
  }

  // The tags (field 1 / 100) of axes 1..count.
  std::vector<int> order(int count) const {
    std::vector<int> ids;
    for (int j = 1; j <= count; ++j) {
      ids.push_back(static_cast<int>(state.axisList[static_cast<size_t>(j)][1]) / 100);
    }
    return ids;
  }

  AnalysisState state{};
};

TEST_F(AxisSort, AscendingWithEqualKeysInTheirOrderAndOnlyFieldsOneToThirteenMoving) {
  struct Case {
    const char* name;
    int field;
    std::vector<float> keys;
    std::vector<int> order;
  } cases[] = {
      {"deviations with ties", 7, {3, 1, 2, 1, 3, 0}, {6, 2, 4, 3, 1, 5}},
      {"all equal", 7, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 2, 3, 4}},
      {"descending", 7, {5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}},
      {"already ascending", 7, {-1, 0, 0, 2}, {1, 2, 3, 4}},
      {"partner keys",
       13,
       {4010, 2010, 4014.142f, 2010, 4010, 14.1f, 2010, 4014.142f, 4010},
       {6, 2, 4, 7, 1, 5, 9, 3, 8}},
      {"keys differing in the last bit", 7, {1.0f, std::nextafter(1.0f, 0.0f), 1.0f}, {2, 1, 3}},
      {"one axis", 7, {9}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill(c.field, c.keys);
    sortAxes(state, c.field);
    const int count = static_cast<int>(c.keys.size());
    EXPECT_EQ(order(count), c.order);
    for (int j = 1; j <= count; ++j) {
      SCOPED_TRACE(::testing::Message() << "position " << j);
      const TwoFoldAxis& axis = state.axisList[static_cast<size_t>(j)];
      const int id = c.order[static_cast<size_t>(j - 1)];
      const TwoFoldAxis original = taggedAxis(id);
      for (int f = 1; f <= 13; ++f) {
        if (f == c.field) {
          EXPECT_EQ(axis[f], c.keys[static_cast<size_t>(id - 1)]);
        } else {
          EXPECT_EQ(axis[f], original[f]) << "field " << f;
        }
      }
      // The angle fields stay with the position, not with the axis.
      const TwoFoldAxis resident = taggedAxis(j);
      for (int f = 14; f <= 22; ++f) EXPECT_EQ(axis[f], resident[f]) << "field " << f;
    }
    // The record beyond axisCount is not part of the sort.
    EXPECT_EQ(state.axisList[static_cast<size_t>(count + 1)][1], (count + 1) * 100 + 1);
  }
}

TEST_F(AxisSort, EmptyListIsLeftAlone) {
  fill(7, {});
  state.axisCount = 0;
  sortAxes(state, 7);
  EXPECT_EQ(state.axisList[1][1], 101);
  EXPECT_EQ(state.axisList[1][7], -1000);
}

}  // namespace
}  // namespace durnix
