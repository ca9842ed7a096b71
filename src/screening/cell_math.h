// Double-precision cell geometry for the screening: cells, metrics, bases and 3x3 matrices.
#pragma once

#include <array>
#include <cmath>

#include "state/types.h"

namespace durnix::screening {

// a, b, c in Angstrom; alpha, beta, gamma in degrees.
using Cell = std::array<double, 6>;
using Vec3 = std::array<double, 3>;

// A 3x3 matrix indexed from 0. As the core's matrices: row i of a transformation holds the
// coefficients of new axis i in terms of the old axes, so a metric becomes M G M^T.
struct Mat3 {
  std::array<double, 9> e{};
  double& operator()(int i, int j) { return e[static_cast<size_t>(3 * i + j)]; }
  double operator()(int i, int j) const { return e[static_cast<size_t>(3 * i + j)]; }
  static Mat3 identity() {
    Mat3 m;
    m(0, 0) = m(1, 1) = m(2, 2) = 1;
    return m;
  }
};

Mat3 multiply(const Mat3& p, const Mat3& q);
Mat3 transpose(const Mat3& m);
double determinant(const Mat3& m);
// The inverse; the zero matrix when the determinant is zero.
Mat3 inverse(const Mat3& m);
// M G M^T.
Mat3 transformMetric(const Mat3& m, const Mat3& g);

// The metric G(i, j) = a_i . a_j of a cell.
Mat3 metricOf(const Cell& cell);
// The cosines of the cell's angles alpha, beta, gamma.
Vec3 anglesCosines(const Cell& cell);
// The metric of a cell whose angles have the cosines given: for cells that differ from one
// another in a single parameter, the cosines of the others computed once.
Mat3 metricOf(const Cell& cell, const Vec3& cosines);
// The cell of a metric (angles 0..180).
Cell cellOf(const Mat3& g);
// Cartesian basis vectors as rows (a along x, b in the x-y plane).
Mat3 basisOf(const Cell& cell);
// The same from the cosines of the angles and the sine of gamma: for cells that differ from
// one another in one angle, the others' computed once.
Mat3 basisOf(const Cell& cell, const Vec3& cosines, double sineGamma);
// The volume; NaN when the cell has no real volume.
double volumeOf(const Cell& cell);

// A core matrix in double. Its entries are sums of products of integers and the centring and
// sub-cell fractions (halves, thirds, quarters), held in single precision; an entry within
// 1e-5 of a multiple of 1/24 is taken as that multiple, so that 1/3 is 1/3.
Mat3 fromCore(const TransformMatrix& m);
TransformMatrix toCore(const Mat3& m);

// The double a single-precision input value was read from: the shortest decimal text that
// reads back to the float, read as a double (90.3f gives 90.3, not 90.30000305).
double decimalValue(float value);

// Small vector operations, inline: the screening calls them for every axis and lattice row.
inline Vec3 cross(const Vec3& u, const Vec3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
inline double dot(const Vec3& u, const Vec3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
inline double norm(const Vec3& u) { return std::sqrt(dot(u, u)); }
// Row vector times matrix: sum_i u_i m(i, .).
inline Vec3 rowTimes(const Vec3& u, const Mat3& m) {
  return {u[0] * m(0, 0) + u[1] * m(1, 0) + u[2] * m(2, 0),
          u[0] * m(0, 1) + u[1] * m(1, 1) + u[2] * m(2, 1),
          u[0] * m(0, 2) + u[1] * m(1, 2) + u[2] * m(2, 2)};
}
// Matrix times column vector.
inline Vec3 timesColumn(const Mat3& m, const Vec3& u) {
  return {m(0, 0) * u[0] + m(0, 1) * u[1] + m(0, 2) * u[2],
          m(1, 0) * u[0] + m(1, 1) * u[1] + m(1, 2) * u[2],
          m(2, 0) * u[0] + m(2, 1) * u[1] + m(2, 2) * u[2]};
}

// The largest eigenvalue of a symmetric 3x3 matrix.
double largestEigenvalue(const Mat3& s);

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

}  // namespace durnix::screening
