// The option menu: waits for one key between runs and carries out the option.
#pragma once

#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

// Returns when workCell and latticeIndex hold a cell to be run; the Q option ends the program.
void optionMenu(ProgramState& state, Console& console);

}  // namespace durnix
