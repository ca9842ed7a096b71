// The stored cell transformation matrices and the lattice rows of the axis search.
#pragma once

#include <cstdint>

#include "state/types.h"

namespace durnix {

// Table matrix numbers with a role of their own.
constexpr int kCentringBase = 8;        // centring matrix of latticeIndex k is 8 + k
constexpr int kIdentityMatrix = 16;     // the default cell loop, first matrix of super mode
constexpr int kSubIdentityMatrix = 72;  // first matrix of sub mode

// Stored matrix n (1..127), converted once from its decimal text; the tables never change.
const TransformMatrix& storedMatrix(int n);
// The 37 lattice rows in table order (slot 0 is not used).
const LatticeRowList& tableLatticeRows();

// The nine decimal texts of stored matrix n (1..127), row by row.
const char* const* storedMatrixText(int n);

}  // namespace durnix
