// The centring of a cell from the symbols of the input files: lattice letters, space-group
// symbols and numbers, symmetry operators and SHELX lattice types.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"

namespace durnix::formats {

// The centring of a lattice symbol of a data file or a table: one letter P, A, B, C, F, I, R
// or X in either case, and H for R (the rhombohedral lattice on hexagonal axes).
std::optional<Centring> centringOfLatticeSymbol(std::string_view letter);

// a = b = c and alpha = beta = gamma, to the digits files give (lengths to 1 part in 10^4,
// angles to 0.001 degree): a cell on rhombohedral axes.
bool hasRhombohedralAxes(const CellParameters& cell);

// The centring of a Hermann-Mauguin symbol ("C 1 2/c 1", "R -3 :H", "Fm-3m", "P 21/c") or a
// Hall symbol ("-C 2yc"), looked up in gemmi's space-group tables. R and H name the
// rhombohedral lattice: the obverse setting R on hexagonal axes, P on rhombohedral axes. The
// axes are those of a ":H" or ":R" suffix, else rhombohedral when the cell has rhombohedral
// axes. A symbol the tables do not know gives the lattice letter it starts with, and
// `unknown` (when given) is set.
std::optional<Centring> centringOfSpaceGroup(std::string_view symbol, const CellParameters& cell,
                                             bool* unknown = nullptr);

// The International Tables number of a text: a whole number from 1 to 230.
std::optional<int> spaceGroupNumberOf(std::string_view text);

// The centring of an International Tables number (1 to 230, as text), its axes for R as for a
// symbol without suffix. Empty also where the number leaves the centring open: a monoclinic
// centred group (C 1 2/c 1 is I 1 2/a 1 in another setting) or an orthorhombic one centred on
// one face (C, A or B, by the setting).
std::optional<Centring> centringOfSpaceGroupNumber(std::string_view number,
                                                   const CellParameters& cell);

// The centring that a list of symmetry operators ("x,y,z", "-x+1/2,y+1/2,-z") holds: its pure
// translations. Empty when an operator cannot be read or the translations are no centring of
// a Bravais lattice.
std::optional<Centring> centringOfOperators(const std::vector<std::string>& operators);

// The centring of a Bravais type: aP, mP, mC (mA, mB, mI, mS), oP, oC (oA, oB, oS), oI, oF, tP,
// tI, hP, hR, cP, cI, cF, the letter after the system's.
std::optional<Centring> centringOfBravaisType(std::string_view type);

// SHELX LATT n: |n| is 1 P, 2 I, 3 R, 4 F, 5 A, 6 B, 7 C; the sign only tells whether the
// structure is centrosymmetric.
std::optional<Centring> centringOfShelxLattice(int n);

}  // namespace durnix::formats
