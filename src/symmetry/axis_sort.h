// The axes of one cell in use by the search and the descent, and their stable sort.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "state/types.h"

namespace durnix {

// Axis slots 1..100 (slot 0 is not used); slots above `count` are never read, so the list is
// left uninitialised until the search fills a slot.
struct AxisSet {
  AxisList list;
  int16_t count = 0;  // the axes in use, 1..count
  int16_t found = 0;  // pairs the search accepted

  TwoFoldAxis& operator[](int j) { return list[static_cast<size_t>(j)]; }
  const TwoFoldAxis& operator[](int j) const { return list[static_cast<size_t>(j)]; }
  // Axes 1..count, as a record keeps them.
  std::vector<TwoFoldAxis> inUse() const {
    if (count <= 0) return {};
    return {list.begin() + 1, list.begin() + 1 + count};
  }
};

// One sort key per axis slot, exchanged with the axes.
using AxisKeys = std::array<float, 101>;
// One tag per axis slot, which names an axis while the sorts move it (see PairAngles).
using AxisTags = std::array<uint8_t, 101>;

// Orders axes 1..count ascending by `key`, moving every member but the angles, in the order
// that repeated passes of adjacent exchanges give when the key of the later axis is strictly
// smaller: equal keys keep their order, and an axis with a NaN key stays where it is, the axes
// on either side of it sorted among themselves. The angles stay where they are.
// Tags, when given, move with their axes.
void sortAxes(AxisSet& axes, float TwoFoldAxis::*key, AxisTags* tags = nullptr);
// The same with keys of their own, which move with their axes.
void sortAxes(AxisSet& axes, AxisKeys& keys, AxisTags* tags = nullptr);

}  // namespace durnix
