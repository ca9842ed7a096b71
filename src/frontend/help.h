// The help page of the H option.
#pragma once

#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

void showHelp(const ProgramState& state, Console& console);

}  // namespace durnix
