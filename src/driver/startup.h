// Start-up: the defaults, the command-line data file and the opening screen.
#pragma once

#include <string>

#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

// `commandLine` is the text after the program name; a non-empty text (leading blanks
// removed) names a data file holding one cell, read before the opening screen.
void startUp(ProgramState& state, Console& console, const std::string& commandLine);

}  // namespace durnix
