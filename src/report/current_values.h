// The display of the cell, user matrix and criteria that the next run would use.
#pragma once

#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

// Clears the screen and shows the current values; leaves the cursor at row 23, colour 4.
void showCurrentValues(const ProgramState& state, Console& console);
// The status header with the user's criteria and modes.
void showUserStatusHeader(const ProgramState& state, Console& console);

}  // namespace durnix
