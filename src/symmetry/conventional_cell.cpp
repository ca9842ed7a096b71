// The conventional cell of a classification pass: centring, transformation, verdicts.
#include "symmetry/conventional_cell.h"

#include <cmath>
#include <utility>

#include "geometry/cell_geometry.h"
#include "geometry/transform.h"
#include "state/numbers.h"
#include "symmetry/bravais_lattice.h"

namespace durnix {

DURNIX_HOT Centring centringOf(const Matrix3& axisMatrix, Centring otherwise) {
  const int16_t k = storedInt(std::fabs(axisMatrix.determinant()) + 0.1);
  if (k == 2) {
    struct Face {
      std::array<double, 3> vector;
      Centring centring;
    };
    for (const Face& face : {Face{{0, 1, 1}, Centring::A}, Face{{1, 0, 1}, Centring::B},
                             Face{{1, 1, 0}, Centring::C}}) {
      if (centringResidue(axisMatrix, face.vector, 2) == 0) return face.centring;
    }
    return Centring::I;
  }
  if (k == 3) return Centring::R;
  if (k == 4) return Centring::F;
  return otherwise;
}

double centringResidue(const Matrix3& axes, const std::array<double, 3>& v, double m) {
  const int modulus = storedInt(m);
  double residue = 0;
  for (int c = 1; c <= 3; ++c) {
    const double s = v[0] * axes(1, c) + v[1] * axes(2, c) + v[2] * axes(3, c);
    residue += storedInt(std::fabs(s)) % modulus;
  }
  return residue;
}

DURNIX_HOT PassOutcome conventionalCell(CrystalSystem system, const AxisSet& axes,
                                        float figureOfMerit, const ReducedLattice& lattice,
                                        ConventionalAxes& conventional, ReductionGuard& guard) {
  Matrix3& axisMatrix = conventional.matrix;
  Centring centring = centringOf(axisMatrix, Centring::P);
  // A monoclinic A setting becomes C: exchange a' and c', negate b' (which keeps the sign of
  // the determinant and beta'), then judge the centring again.
  if (axes.count < 3 && centring == Centring::A) {
    for (int c = 1; c <= 3; ++c) {
      std::swap(axisMatrix(1, c), axisMatrix(3, c));
      axisMatrix(2, c) = -axisMatrix(2, c);
    }
    centring = centringOf(axisMatrix, centring);
  }
  const TransformMatrix transform = applyTableMatrix(axisMatrix, lattice.reduction, guard);
  // A singular transformation has no inverse: the reduction matrix stands in for it.
  const TransformMatrix inverse = transform.inverse().value_or(lattice.reduction);
  const Verdict verdict = lattice.error < figureOfMerit ? Verdict::pseudo : Verdict::metric;
  const CellParameters cell = cellOf(transformMetric(lattice.inputMetric, transform));
  PassOutcome outcome;
  outcome.figureOfMerit = figureOfMerit;
  outcome.conventionalCell = true;
  // Axes whose centring the system's symmetry does not keep describe no lattice: the result
  // is left out, and the descent goes on as after it.
  outcome.leftOut = !isBravaisLattice(system, centring);
  if (outcome.leftOut) return outcome;
  // Braces: clang 14 (the WebAssembly build's compiler) makes no aggregate from parentheses.
  outcome.result = ClassificationResult{
      system,  centring,     cell,       cellVolume(cell),        transform, inverse, figureOfMerit,
      verdict, axes.inUse(), axisMatrix, conventional.unitVectors};
  return outcome;
}

}  // namespace durnix
