// Geometry of one unit cell: volume, metric tensor and back, reciprocal metric, Cartesian frame.
#include "geometry/cell_geometry.h"

#include <cmath>

#include "state/numbers.h"

namespace durnix {

namespace {

// Converts a unit cell between edges with angles, metric tensor, reciprocal metric and Cartesian
// axes. metricOf and cellOf undo each other up to rounding, and frameOf needs the reciprocal
// metric of the very cell it is given. The cellVolume overloads all end in volumeOf, which returns
// -1 when the three angles cannot enclose a volume. Many intermediate values pass through stored()
// before the next step uses them, so moving or dropping such a call can change the last digits of
// the results.
float volumeOf(double a, double b, double c, const CellCosines& cosines, bool* imaginary) {
  const float cosAlpha = stored(cosines.alpha);
  const float cosBeta = stored(cosines.beta);
  const float cosGamma = stored(cosines.gamma);
  const double ca = cosAlpha, cb = cosBeta, cg = cosGamma;
  // This is the squared volume of a cell with unit edges. Angles of 90, 90, 120 give 1 - 0.25 =
  // 0.75; three angles of 120 give 1 - 0.75 - 0.25 = 0, a flat cell.
  const float d = stored(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
  // Written on success as well as on failure, so the caller need not clear it first; a null
  // pointer means the flag is not wanted.
  if (imaginary != nullptr) *imaginary = d < 1e-7f;
  if (d < 1e-7f) return -1.0f;
  // The 1e-7 under the root is added for every cell, so a cube of edge 10 gives 1000.00006.
  return stored(a * b * c * std::sqrt(static_cast<double>(d) + 1e-7));
}

}  // namespace

DURNIX_HOT float cellVolume(double a, double b, double c, double alpha, double beta, double gamma,
                            bool* imaginary) {
  const double d2r = kDegToRad;
  return volumeOf(a, b, c, {std::cos(alpha * d2r), std::cos(beta * d2r), std::cos(gamma * d2r)},
                  imaginary);
}

CellCosines cosinesOf(const CellParameters& cell) {
  const double d2r = kDegToRad;
  const double alpha = cell.alpha, beta = cell.beta, gamma = cell.gamma;
  return {std::cos(alpha * d2r), std::cos(beta * d2r), std::cos(gamma * d2r)};
}

float cellVolume(const CellParameters& cell, bool* imaginary) {
  return cellVolume(cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma, imaginary);
}

// Saves recomputing the cosines, which must be those of the same cell, since nothing here compares
// them with its angles.
float cellVolume(const CellParameters& cell, const CellCosines& cosines, bool* imaginary) {
  return volumeOf(cell.a, cell.b, cell.c, cosines, imaginary);
}

MetricTensor metricOf(const CellParameters& cell) { return metricOf(cell, cosinesOf(cell)); }

MetricTensor metricOf(const CellParameters& cell, const CellCosines& cosines) {
  const double a = cell.a, b = cell.b, c = cell.c;
  MetricTensor g;
  g(1, 1) = stored(a * a);
  g(2, 2) = stored(b * b);
  g(3, 3) = stored(c * c);
  // Each off-diagonal entry takes the angle between its two axes, so gamma belongs to (1,2). Edges
  // of 5 with gamma = 120 give -12.5. Both mirror entries receive the same stored value, which
  // keeps the tensor exactly symmetric.
  g(1, 2) = g(2, 1) = stored(a * b * cosines.gamma);
  g(1, 3) = g(3, 1) = stored(a * c * cosines.beta);
  g(2, 3) = g(3, 2) = stored(b * c * cosines.alpha);
  return g;
}

double angleFromCosine(double cosine) {
  // The constant 1e-36 keeps the quotient finite, so a cosine of exactly 0 gives 90.
  double angle = std::atan(std::sqrt(1.0 - cosine * cosine) / (cosine + 1e-36)) / kDegToRad;
  // The arc tangent yields angles between -90 and 90, negative for a negative cosine. For -0.5 it
  // gives -60, and adding 180 makes that 120. A cosine beyond 1 in magnitude would give no number,
  // because the root becomes negative.
  if (angle < 0) angle += 180.0;
  return angle;
}

DURNIX_HOT CellParameters cellOf(const MetricTensor& g) {
  CellParameters cell;
  cell.a = stored(std::sqrt(static_cast<double>(g(1, 1))));
  cell.b = stored(std::sqrt(static_cast<double>(g(2, 2))));
  cell.c = stored(std::sqrt(static_cast<double>(g(3, 3))));
  // The cosines are divided by the edges as already rounded into the cell, not by fresh roots of
  // the tensor. The diagonal must be positive, or the divisions below have no usable result.
  const double a = cell.a, b = cell.b, c = cell.c;
  // Each cosine is held as a stored real before the angle is taken from it.
  const float cosAlpha = stored(g(2, 3) / (b * c));
  const float cosBeta = stored(g(1, 3) / (a * c));
  const float cosGamma = stored(g(1, 2) / (a * b));
  // The arc tangent's angle is held in the cell field, and held again once 180 is added to
  // a negative (obtuse) one.
  auto storedAngle = [](double cosine) {
    const float angle =
        stored(std::atan(std::sqrt(1.0 - cosine * cosine) / (cosine + 1e-36)) / kDegToRad);
    return angle < 0 ? stored(angle + 180.0) : angle;
  };
  cell.alpha = storedAngle(cosAlpha);
  cell.beta = storedAngle(cosBeta);
  cell.gamma = storedAngle(cosGamma);
  return cell;
}

// Inverts the tensor by cofactors over the determinant, which must not be zero. Symmetry leaves
// six cofactors to compute. For a cube of edge 10, k11 = 10000 and the determinant is 1000000,
// giving 0.01.
MetricTensor reciprocalOf(const MetricTensor& g) {
  auto e = [&](int i, int j) { return static_cast<double>(g(i, j)); };
  const double k11 = e(2, 2) * e(3, 3) - e(2, 3) * e(3, 2);
  const double k12 = -(e(2, 1) * e(3, 3) - e(2, 3) * e(3, 1));
  const double k13 = e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1);
  const double k22 = e(1, 1) * e(3, 3) - e(1, 3) * e(3, 1);
  const double k23 = -(e(1, 1) * e(3, 2) - e(1, 2) * e(3, 1));
  const double k33 = e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1);
  const double det = g.determinant();
  MetricTensor r;
  r(1, 1) = stored(k11 / det);
  r(2, 2) = stored(k22 / det);
  r(3, 3) = stored(k33 / det);
  r(1, 2) = r(2, 1) = stored(k12 / det);
  r(1, 3) = r(3, 1) = stored(k13 / det);
  r(2, 3) = r(3, 2) = stored(k23 / det);
  return r;
}

DURNIX_HOT Frame frameOf(const CellParameters& cell, const MetricTensor& r) {
  const double d2r = kDegToRad;
  const double cosGammaStar =
      r(1, 2) / std::sqrt(static_cast<double>(r(1, 1)) * static_cast<double>(r(2, 2)));
  const double sinGammaStar = std::sqrt(1.0 - cosGammaStar * cosGammaStar);
  const double a = cell.a, b = cell.b, c = cell.c;
  const double alpha = cell.alpha * d2r, beta = cell.beta * d2r;
  Frame frame;
  Matrix3& o = frame.ortho;
  // The columns are the cell axes in Cartesian form: c lies along the third direction, b in the
  // plane of the second and third, and a takes the remainder through gamma*. Entries above the
  // diagonal are not assigned here.
  o(1, 1) = stored(a * std::sin(beta) * sinGammaStar);
  o(2, 1) = stored(-a * std::sin(beta) * cosGammaStar);
  o(3, 1) = stored(a * std::cos(beta));
  o(2, 2) = stored(b * std::sin(alpha));
  o(3, 2) = stored(b * std::cos(alpha));
  o(3, 3) = stored(c);
  auto e = [&](int i, int j) { return static_cast<double>(o(i, j)); };
  // For a triangular matrix the product of the diagonal is the determinant, here the cell volume.
  // It must not be zero, as it divides the terms below.
  const double v = e(1, 1) * e(2, 2) * e(3, 3);
  Matrix3& f = frame.frac;
  f(1, 1) = stored(1.0 / e(1, 1));
  f(2, 2) = stored(1.0 / e(2, 2));
  f(3, 3) = stored(1.0 / e(3, 3));
  // The inverse is worked out from the rounded entries of ortho, so frac undoes the stored matrix
  // and not an unrounded one. The (2,1) term reduces to -o21 / (o11 * o22).
  f(2, 1) = stored(-e(2, 1) * e(3, 3) / v);
  f(3, 1) = stored((e(3, 2) * e(2, 1) - e(2, 2) * e(3, 1)) / v);
  f(3, 2) = stored(-e(1, 1) * e(3, 2) / v);
  return frame;
}

}  // namespace durnix
