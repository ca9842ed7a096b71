// Krivy-Gruber reduction of the metric in hand, accumulating the step matrices.
#pragma once

#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

// Reduces `metric` (quantised to whole hundredths of A^2) and multiplies every step matrix
// into cellTransform, so that it ends taking the input cell to the reduced cell.
void reduceCell(ProgramState& state, Console& console);

// The six reduction parameters in units of 0.01 A^2: A = 100 a^2, ..., xi = 200 bc cos(alpha).
struct ReductionParameters {
  float A, B, C, xi, eta, zeta;
};

// In debug mode shows the step number, the parameters and cellTransform, then pauses.
void traceReductionStep(const ProgramState& state, Console& console, int step,
                        const ReductionParameters& p);

}  // namespace durnix
