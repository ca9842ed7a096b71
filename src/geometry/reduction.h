// Krivy-Gruber reduction of the metric in hand, accumulating the step matrices.
#pragma once

#include "analysis/analysis_state.h"

namespace durnix {

// Thrown when the metric is too large for the quantised reduction parameters.
struct ReductionOverflow {};

// Reduces `metric` (quantised to whole hundredths of A^2) and multiplies every step matrix
// into cellTransform, so that it ends taking the input cell to the reduced cell. With
// recordSteps every step check is kept in the record, as debug mode shows it.
void reduceCell(AnalysisState& state);

// The six reduction parameters in units of 0.01 A^2: A = 100 a^2, ..., xi = 200 bc cos(alpha).
struct ReductionParameters {
  float A, B, C, xi, eta, zeta;
};

}  // namespace durnix
