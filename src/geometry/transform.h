// Cell transformations: the start matrix, the metric transformation, composing and inverting.
#pragma once

#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

// The reduction guard: the number of table-matrix applications after which the program stops.
constexpr int kReductionStepLimit = 2000;
// Exit status of a program stopped by the reduction guard.
constexpr int kGuardExitStatus = 3;

// cellTransform := stored matrix loopIndex x centring matrix 8 + latticeIndex, or userMatrix
// for lattice X.
void buildStartMatrix(ProgramState& state);
// metric := cellTransform . metric . cellTransform^T, in two stages through the storage of
// reciprocalMetric; the result is not symmetrised.
void transformMetric(ProgramState& state);
// cellTransform := T(n) . cellTransform, counted by the reduction guard, which ends the
// program on the 2001st application since the reduction began.
void applyTableMatrix(ProgramState& state, Console& console, int n);
// transformInverse := cellTransform^-1; nothing is written when the determinant is 0.
void invertTransform(ProgramState& state);

}  // namespace durnix
