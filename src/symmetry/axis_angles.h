// Angles between the two-fold axes in use and their perpendicular-partner counts.
#pragma once

#include "analysis/analysis_state.h"

namespace durnix {

// Field 13 of each axis := number of other axes within activeCriterion of 90 degrees; field
// 13 + j := the folded angle (90..180) to axis j, 0 for itself; maxAxisAngle, minAxisAngle.
void computeAxisAngles(AnalysisState& state);

// Field 13 of each axis only, as computeAxisAngles sets it; the angle fields and the extreme
// angles are left as they are. For the passes' orderings, whose angles the last
// computeAxisAngles before the classification writes anew.
void countPerpendicularPartners(AnalysisState& state);

}  // namespace durnix
