// The D option: entry of the lattice parameters, the centring symbol and the X matrix.
#pragma once

#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

// True when a cell is ready in workCell; false when the entry was aborted with a < 0.
bool enterLatticeData(ProgramState& state, Console& console);

}  // namespace durnix
