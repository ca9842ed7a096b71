// The centring of a cell from the symbols of the input files: lattice letters, space-group
// symbols and SHELX lattice types.
#pragma once

#include <optional>
#include <string_view>

#include "analysis/analysis.h"

namespace durnix::batch {

// A data file's or table's lattice symbol: one of the letters P, I, R, F, A, B, C, X in
// either case. R is the rhombohedral lattice in the obverse setting on hexagonal axes.
std::optional<Centring> centringOfLatticeSymbol(std::string_view symbol);

// The centring of a Hermann-Mauguin symbol ("C 1 2/c 1", "R -3 :H") or a Hall symbol
// ("-C 2yc"): its lattice letter. R and H name the rhombohedral lattice: the obverse setting
// R on hexagonal axes, P on rhombohedral axes. The axes are those of a ":H" or ":R" suffix,
// else rhombohedral when a = b = c and alpha = beta = gamma.
std::optional<Centring> centringOfSpaceGroup(std::string_view symbol, const CellParameters& cell);

// SHELX LATT n: |n| is 1 P, 2 I, 3 R, 4 F, 5 A, 6 B, 7 C; the sign only tells whether the
// structure is centrosymmetric.
std::optional<Centring> centringOfShelxLattice(int n);

}  // namespace durnix::batch
