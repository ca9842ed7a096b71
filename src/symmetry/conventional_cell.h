// The conventional cell of a classification pass: centring, transformation, verdicts.
#pragma once

#include <array>

#include "console/console.h"
#include "state/program_state.h"
#include "symmetry/classification.h"

namespace durnix {

// Centring letter, transformation input -> conventional cell, conventional cell, verdicts,
// the test check; prints the result and, after a pseudo-symmetric one outside a test run,
// asks whether to go on with lower symmetry.
void completeResult(ProgramState& state, Console& console, ReportFunction report);

// With s = v1.(row 1) + v2.(row 2) + v3.(row 3) of axisMatrix: the sum over the three indices
// of round(|s_i|) mod m. Zero exactly when (v/m) in conventional axes is a lattice vector.
double centringResidue(const ProgramState& state, const std::array<double, 3>& v, double m);

}  // namespace durnix
