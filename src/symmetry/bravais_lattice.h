// Which crystal systems and centrings form a Bravais lattice.
#pragma once

#include "state/types.h"

namespace durnix {

// Whether a crystal system and a centring form a Bravais lattice: the centring translations
// are kept by the system's symmetry in its conventional setting. Tetragonal A or B is none
// (a four-fold axis along c turns A into B, so the lattice would be F), nor any centring of
// the hexagonal system or P of the rhombohedral (trigonal) one; tetragonal C and F are the
// P and I lattices on axes turned by 45 degrees.
bool isBravaisLattice(CrystalSystem system, Centring centring);

}  // namespace durnix
