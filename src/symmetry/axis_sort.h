// The stable sort of the axis list by one numbered field.
#pragma once

#include "analysis/analysis_state.h"

namespace durnix {

// Orders axes 1..axisCount ascending by `field`, by repeated passes of adjacent exchanges of
// fields 1 to 13 when the key of the later axis is strictly smaller; equal keys keep their
// order. The angle fields 14 to 22 stay where they are.
void sortAxes(AnalysisState& state, int field);

}  // namespace durnix
