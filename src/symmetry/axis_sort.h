// The stable sort of the axis list by one member.
#pragma once

#include "analysis/analysis_state.h"

namespace durnix {

// Orders axes 1..axisCount ascending by `key`, by repeated passes of adjacent exchanges of
// every member but the angles when the key of the later axis is strictly smaller; equal keys
// keep their order. The angles stay where they are.
void sortAxes(AnalysisState& state, float TwoFoldAxis::*key);

}  // namespace durnix
