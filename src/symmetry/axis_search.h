// The two-fold axis search: direct and reciprocal lattice rows that coincide.
#pragma once

#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

// rowGeometry and rowLength of the 37 lattice rows in the reduced cell; while a listing is
// open the rows are also sorted by length, and the order stays for later cells.
void prepareLatticeRows(ProgramState& state);
// Fills axisList with every pair of a direct row [u v w] and a reciprocal row (h k l) with
// |uh + vk + wl| = 1 or 2 whose directions agree within activeCriterion; shows the progress
// bar on row 24.
void searchTwoFoldAxes(ProgramState& state, Console& console);

}  // namespace durnix
