// The criteria and mode options of the menu: C, L, S, U, T and Q.
#pragma once

#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

// Name of the hard-copy listing, created in the current directory.
constexpr const char* kListFileName = "DURNIX.LIS";

// C: the two criteria, and debug mode from a negative criterion.
void criteriaOption(ProgramState& state, Console& console);
// L: opens the listing once per program run.
void listingOption(ProgramState& state, Console& console);
// S and U: the cell loop over super-cell or sub-cell matrices up to a determinant limit.
void superCellOption(ProgramState& state, Console& console);
void subCellOption(ProgramState& state, Console& console);
// Sets the cell-loop fields for super (or sub) mode with determinant limit 1..4; any other
// limit gives limit 1.
void setCellLoop(ProgramState& state, bool super, int16_t limit);
// T: a test set or a full test run; true when a test set has been read and is to be run.
bool testOption(ProgramState& state, Console& console);
// Q: the closing screen, then the end of the program.
[[noreturn]] void quitOption(const ProgramState& state, Console& console);

}  // namespace durnix
