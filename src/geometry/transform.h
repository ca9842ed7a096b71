// Cell transformations: the start matrix, the metric transformation, composing and inverting.
#pragma once

#include "analysis/analysis_state.h"

namespace durnix {

// The reduction guard: the number of table-matrix applications after which the analysis stops.
constexpr int kReductionStepLimit = 2000;

// Thrown by the reduction guard; the analysis catches it and reports Stop::reductionGuard.
struct ReductionGuardStop {};

// cellTransform := stored matrix loopIndex x centring matrix 8 + latticeIndex, or userMatrix
// for lattice X.
void buildStartMatrix(AnalysisState& state);
// metric := cellTransform . metric . cellTransform^T, in two stages through the storage of
// reciprocalMetric; the result is not symmetrised.
void transformMetric(AnalysisState& state);
// cellTransform := T(n) . cellTransform, counted by the reduction guard, which stops the
// analysis on the 2001st application since the reduction began.
void applyTableMatrix(AnalysisState& state, int n);
// transformInverse := cellTransform^-1; nothing is written when the determinant is 0.
void invertTransform(AnalysisState& state);

}  // namespace durnix
