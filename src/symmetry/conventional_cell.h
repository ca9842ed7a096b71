// The conventional cell of a classification pass: centring, transformation, verdicts.
#pragma once

#include <array>

#include "analysis/analysis_state.h"

namespace durnix {

// Centring letter, transformation input -> conventional cell, conventional cell and verdict;
// the result goes to the record.
void completeResult(AnalysisState& state);

// With s = v1.(row 1) + v2.(row 2) + v3.(row 3) of axisMatrix: the sum over the three indices
// of round(|s_i|) mod m. Zero exactly when (v/m) in conventional axes is a lattice vector.
double centringResidue(const AnalysisState& state, const std::array<double, 3>& v, double m);

}  // namespace durnix
