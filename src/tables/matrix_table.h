// The stored cell transformation matrices, lattice rows and lattice letters.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

// Table matrix numbers with a role of their own.
constexpr int kCentringBase = 8;       // centring matrix of latticeIndex k is 8 + k
constexpr int kIdentityMatrix = 16;    // the default cell loop, first matrix of super mode
constexpr int kSubIdentityMatrix = 72;  // first matrix of sub mode
constexpr int kAxisMatrixSlot = 128;   // the conventional axes of a classification pass

// Fills the working tables of the state from the constants, showing "LOADING DATA".
void loadTables(ProgramState& state, Console& console);

// Sets latticeIndex (1..8) from latticeText; any text that is no lattice letter gives P.
void lookUpLatticeSymbol(ProgramState& state);

// The nine decimal texts of stored matrix n (1..127), row by row.
const char* const* storedMatrixText(int n);

}  // namespace durnix
