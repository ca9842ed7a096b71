// The centring of a cell from the symbols of the input files: space-group symbols and SHELX
// lattice types.
#pragma once

#include <optional>
#include <string_view>

#include "analysis/analysis.h"

namespace durnix::formats {

// The centring of a Hermann-Mauguin symbol ("C 1 2/c 1", "R -3 :H") or a Hall symbol
// ("-C 2yc"): its lattice letter. R and H name the rhombohedral lattice: the obverse setting
// R on hexagonal axes, P on rhombohedral axes. The axes are those of a ":H" or ":R" suffix,
// else rhombohedral when a = b = c and alpha = beta = gamma.
std::optional<Centring> centringOfSpaceGroup(std::string_view symbol, const CellParameters& cell);

// SHELX LATT n: |n| is 1 P, 2 I, 3 R, 4 F, 5 A, 6 B, 7 C; the sign only tells whether the
// structure is centrosymmetric.
std::optional<Centring> centringOfShelxLattice(int n);

}  // namespace durnix::formats
