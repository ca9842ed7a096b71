// Which crystal systems and centrings form a Bravais lattice.
#include "symmetry/bravais_lattice.h"

namespace durnix {

// Decides for conventionalCell, once the centring is settled, whether a pass keeps its result or
// is marked leftOut.
bool isBravaisLattice(CrystalSystem system, Centring centring) {
  using enum Centring;
  switch (system) {
    case CrystalSystem::triclinic:
      return centring == P;
    case CrystalSystem::monoclinic:
    case CrystalSystem::orthorhombic:
      return centring != R && centring != X;
    case CrystalSystem::tetragonal:
      return centring == P || centring == I || centring == C || centring == F;
    case CrystalSystem::trigonal:
      // classifyTrigonal scales c' towards determinant 3, which centringOf reads as R; determinant
      // 1 would give P and fail here.
      return centring == R;
    case CrystalSystem::hexagonal:
      return centring == P;
    case CrystalSystem::cubic:
      return centring == P || centring == I || centring == F;
  }
  // A system without a case above forms no lattice.
  return false;
}

}  // namespace durnix
