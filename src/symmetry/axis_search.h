// The two-fold axis search: direct and reciprocal lattice rows that coincide.
#pragma once

#include <array>

#include "geometry/cell_geometry.h"
#include "state/types.h"
#include "symmetry/axis_sort.h"

namespace durnix {

// The 37 lattice rows of a reduced cell in the order of the search, with their geometry.
struct LatticeRows {
  LatticeRowList rows{};
  // Rows 1..37, values 1..9: x^2, y^2, z^2, yx, zx, zy, x, y, z of the Cartesian vector.
  std::array<std::array<float, 10>, 38> geometry{};
  std::array<float, 38> length{};  // rows 1..37
};

// tan^2 of the axis criterion (degrees), the tangent held as a stored real before it is squared.
float criterionTan2(float criterion);

// The geometry and lengths of the rows `order` in the frame whose O is `ortho`; with
// sortByLength the rows are also sorted by length (the order a listing carries to later cells).
LatticeRows latticeRowsOf(const LatticeRowList& order, const Matrix3& ortho, bool sortByLength);

// Every pair of a direct row [u v w] and a reciprocal row (h k l) with |uh + vk + wl| = 1 or 2
// whose directions agree within the criterion whose tan^2 is `tan2`; when the 100 slots are
// full, the 50 with the smallest deviations stay.
AxisSet searchAxes(const LatticeRows& rows, const Frame& frame, float tan2);

}  // namespace durnix
