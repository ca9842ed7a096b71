// The two-fold axis search: direct and reciprocal lattice rows that coincide.
#pragma once

#include "analysis/analysis_state.h"

namespace durnix {

// rowGeometry and rowLength of the 37 lattice rows in the reduced cell; with
// sortRowsByLength the rows are also sorted by length, and the order stays for later cells.
void prepareLatticeRows(AnalysisState& state);
// Fills axisList with every pair of a direct row [u v w] and a reciprocal row (h k l) with
// |uh + vk + wl| = 1 or 2 whose directions agree within activeCriterion.
void searchTwoFoldAxes(AnalysisState& state);

}  // namespace durnix
