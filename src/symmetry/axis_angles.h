// Angles between the two-fold axes in use and their perpendicular-partner counts.
#pragma once

#include <array>
#include <cstdint>

#include "symmetry/axis_sort.h"

namespace durnix {

// The largest and smallest folded angle between two axes in use.
struct AngleRange {
  float largest = 0, smallest = 180;
};

// The partner count of each axis := number of other axes within `criterion` of 90 degrees;
// its angle j := the folded angle (90..180) to axis j, 0 for itself (room for nine axes).
AngleRange computeAxisAngles(AxisSet& axes, float criterion);

// sin(criterion): a pair is within the criterion of 90 degrees for |cos| below it.
double partnerBound(float criterion);

// The partner counts only, as computeAxisAngles sets them; the angles are left as they are.
// For the passes' orderings, whose angles the last computeAxisAngles before the
// classification writes anew. `bound` is partnerBound(criterion).
void countPerpendicularPartners(AxisSet& axes, float criterion, double bound);

// The folded angles of the pairs of at most nine axes in use, each worked out once and kept
// for the passes that follow, whatever order the axes stand in: an axis is known by its tag,
// 1..9, which the sorts move with it (AxisTags). The angle of a pair is the same from either
// side, bit for bit.
class PairAngles {
 public:
  static constexpr int kMaxAxes = 9;
  // The folded angle between axes i and j of `axes`, whose tags are `tags`.
  double between(const AxisSet& axes, const AxisTags& tags, int i, int j);

 private:
  std::array<std::array<double, kMaxAxes + 1>, kMaxAxes + 1> theta_;
  std::array<uint16_t, kMaxAxes + 1> known_{};  // bit t of known_[s]: theta_[s][t] is set
};

// computeAxisAngles and countPerpendicularPartners of at most nine axes tagged `tags`, with the
// angles of `pairs`: the same angles, range and counts. With `partnersCounted` (the counts of
// countPerpendicularPartners in hand, moved with their axes) computeAxisAngles leaves them.
AngleRange computeAxisAngles(AxisSet& axes, float criterion, PairAngles& pairs,
                             const AxisTags& tags, bool partnersCounted = false);
void countPerpendicularPartners(AxisSet& axes, float criterion, PairAngles& pairs,
                                const AxisTags& tags);

}  // namespace durnix
