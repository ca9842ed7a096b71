// Angles between the two-fold axes in use and their perpendicular-partner counts.
#pragma once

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

}  // namespace durnix
