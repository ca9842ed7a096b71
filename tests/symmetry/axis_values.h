// The values of a two-fold axis record in a fixed order, for tests that tag or compare all of
// them: direct row, unit vector, deviation, length, index product, reciprocal row, partner
// count, the nine angles.
#pragma once

#include <array>

#include "state/types.h"

namespace durnix::testing {

inline constexpr size_t kAxisValueCount = 22;
// Positions 0..12 are the values the axis sort moves; 13..21 are the angles.
inline constexpr size_t kFirstAngleValue = 13;

inline std::array<float*, kAxisValueCount> valuePointers(TwoFoldAxis& axis) {
  std::array<float*, kAxisValueCount> p{};
  size_t n = 0;
  for (float& v : axis.direct) p[n++] = &v;
  for (float& v : axis.unitVector) p[n++] = &v;
  p[n++] = &axis.deviation;
  p[n++] = &axis.length;
  p[n++] = &axis.indexProduct;
  for (float& v : axis.reciprocal) p[n++] = &v;
  p[n++] = &axis.partners;
  for (float& v : axis.angles) p[n++] = &v;
  return p;
}

inline std::array<float, kAxisValueCount> valuesOf(TwoFoldAxis axis) {
  std::array<float, kAxisValueCount> values{};
  const auto p = valuePointers(axis);
  for (size_t n = 0; n < kAxisValueCount; ++n) values[n] = *p[n];
  return values;
}

inline TwoFoldAxis axisOfValues(const std::array<float, kAxisValueCount>& values) {
  TwoFoldAxis axis{};
  const auto p = valuePointers(axis);
  for (size_t n = 0; n < kAxisValueCount; ++n) *p[n] = values[n];
  return axis;
}

}  // namespace durnix::testing
