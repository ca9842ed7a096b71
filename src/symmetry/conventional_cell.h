// The conventional cell of a classification pass: centring, transformation, verdicts.
#pragma once

#include <array>

#include "symmetry/classification.h"

namespace durnix {

// The centring of conventional axes from the determinant of their matrix and parity tests;
// `otherwise` when the determinant is not 2, 3 or 4.
Centring centringOf(const Matrix3& axisMatrix, Centring otherwise);

// The pass's result on the conventional axes: centring (a monoclinic A setting becomes C),
// transformation input -> conventional cell, its inverse, the conventional cell and the verdict.
// A result whose system and centring form no Bravais lattice is computed and left out.
PassOutcome conventionalCell(CrystalSystem system, const AxisSet& axes, float figureOfMerit,
                             const ReducedLattice& lattice, ConventionalAxes& conventional,
                             ReductionGuard& guard);

// With s = v1.(row 1) + v2.(row 2) + v3.(row 3) of axisMatrix: the sum over the three indices
// of round(|s_i|) mod m. Zero exactly when (v/m) in conventional axes is a lattice vector.
double centringResidue(const Matrix3& axisMatrix, const std::array<double, 3>& v, double m);

}  // namespace durnix
