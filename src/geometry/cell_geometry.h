// Geometry of one unit cell: volume, metric tensor and back, reciprocal metric, Cartesian frame.
#pragma once

#include <array>

#include "state/numbers.h"
#include "state/types.h"

namespace durnix {

// The Cartesian frame of a cell.
struct Frame {
  Matrix3 ortho;  // O, columns: Cartesian components of a, b, c (z along c, y in the b-c plane)
  Matrix3 frac;   // F = O^-1, lower triangular, rows a*, b*, c*; only its six non-zero elements
};

// The cell volume a.b.c.sqrt(D + 1e-7) in cubic Angstrom, or -1 for an impossible cell
// (D < 1e-7), when `imaginary` (if given) is set. Negative edges give a negative volume.
float cellVolume(double a, double b, double c, double alpha, double beta, double gamma,
                 bool* imaginary = nullptr);
float cellVolume(const CellParameters& cell, bool* imaginary = nullptr);

// The cosines of a cell's angles in double, as the metric and the volume take them; a cell
// whose metric and volume are both needed has them worked out once.
struct CellCosines {
  double alpha, beta, gamma;
};
CellCosines cosinesOf(const CellParameters& cell);
float cellVolume(const CellParameters& cell, const CellCosines& cosines, bool* imaginary = nullptr);

// G(i, j) = a_i . a_j, all nine elements.
MetricTensor metricOf(const CellParameters& cell);
MetricTensor metricOf(const CellParameters& cell, const CellCosines& cosines);
// The cell parameters of a metric (angles 0 <= angle < 180).
CellParameters cellOf(const MetricTensor& metric);
// metric^-1 by the cofactors of a symmetric metric.
MetricTensor reciprocalOf(const MetricTensor& metric);
// The frame of a cell from its parameters and its reciprocal metric.
Frame frameOf(const CellParameters& cell, const MetricTensor& reciprocal);
// The Cartesian vector of lattice row (u, v, w) in the frame whose O is `ortho`, each
// component stored.
inline std::array<float, 3> cartesianOf(const LatticeRow& row, const Matrix3& o) {
  const double u = row[0], v = row[1], w = row[2];
  return {stored(u * o(1, 1)), stored(u * o(2, 1) + v * o(2, 2)),
          stored(u * o(3, 1) + v * o(3, 2) + w * o(3, 3))};
}

// The angle in degrees whose cosine is `cosine`: atn(sqrt(1 - cos^2) / (cos + 1e-36)), plus
// 180 when negative, with the stored degree-to-radian factor.
double angleFromCosine(double cosine);

}  // namespace durnix
