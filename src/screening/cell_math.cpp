// Double-precision cell geometry for the screening.
#include "screening/cell_math.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace durnix::screening {

// With new axes in rows, the product p q stands for applying q first and p second. A further step
// is therefore multiplied on from the left.
Mat3 multiply(const Mat3& p, const Mat3& q) {
  Mat3 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r(i, j) = p(i, 0) * q(0, j) + p(i, 1) * q(1, j) + p(i, 2) * q(2, j);
  }
  return r;
}

Mat3 transpose(const Mat3& m) {
  Mat3 t;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) t(i, j) = m(j, i);
  }
  return t;
}

double determinant(const Mat3& m) {
  return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
         m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
         m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// The transposed cofactors divided by the determinant. Only a determinant of exactly zero gives
// the zero matrix; a nearly singular one gives very large entries.
Mat3 inverse(const Mat3& m) {
  const double d = determinant(m);
  Mat3 r;
  if (d == 0) return r;
  r(0, 0) = (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) / d;
  r(0, 1) = (m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2)) / d;
  r(0, 2) = (m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1)) / d;
  r(1, 0) = (m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2)) / d;
  r(1, 1) = (m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0)) / d;
  r(1, 2) = (m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2)) / d;
  r(2, 0) = (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0)) / d;
  r(2, 1) = (m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1)) / d;
  r(2, 2) = (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)) / d;
  return r;
}

Mat3 transformMetric(const Mat3& m, const Mat3& g) {
  return multiply(multiply(m, g), transpose(m));
}

Vec3 anglesCosines(const Cell& cell) {
  return {std::cos(cell[3] * kDegree), std::cos(cell[4] * kDegree), std::cos(cell[5] * kDegree)};
}

Mat3 metricOf(const Cell& cell) { return metricOf(cell, anglesCosines(cell)); }

Mat3 metricOf(const Cell& cell, const Vec3& cosines) {
  const double ca = cosines[0], cb = cosines[1], cg = cosines[2];
  Mat3 g;
  g(0, 0) = cell[0] * cell[0];
  g(1, 1) = cell[1] * cell[1];
  g(2, 2) = cell[2] * cell[2];
  // Each angle lies between the two other axes: gamma belongs to a and b, beta to a and c, alpha
  // to b and c. Both halves are set together so that the metric stays exactly symmetric.
  g(0, 1) = g(1, 0) = cell[0] * cell[1] * cg;
  g(0, 2) = g(2, 0) = cell[0] * cell[2] * cb;
  g(1, 2) = g(2, 1) = cell[1] * cell[2] * ca;
  return g;
}

Cell cellOf(const Mat3& g) {
  // The diagonal must be positive, since its roots are the lengths and the divisors of the cosines
  // below.
  const double a = std::sqrt(g(0, 0)), b = std::sqrt(g(1, 1)), c = std::sqrt(g(2, 2));
  // Rounding can push a cosine slightly past 1 or -1, where acos would give NaN; the clamp makes
  // that 0 or 180 degrees.
  auto angle = [](double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)) / kDegree; };
  return {a, b, c, angle(g(1, 2) / (b * c)), angle(g(0, 2) / (a * c)), angle(g(0, 1) / (a * b))};
}

Mat3 basisOf(const Cell& cell) {
  return basisOf(cell, anglesCosines(cell), std::sin(cell[5] * kDegree));
}

Mat3 basisOf(const Cell& cell, const Vec3& cosines, double sineGamma) {
  const double ca = cosines[0], cb = cosines[1], cg = cosines[2], sg = sineGamma;
  Mat3 m;
  m(0, 0) = cell[0];
  m(1, 0) = cell[1] * cg;
  m(1, 1) = cell[1] * sg;
  const double cx = cb;
  // Follows from the unit vectors along b and c having the product cos(alpha): cb * cg + cy * sg =
  // ca. The sine of gamma must therefore not be zero.
  const double cy = (ca - cb * cg) / sg;
  m(2, 0) = cell[2] * cx;
  m(2, 1) = cell[2] * cy;
  // The remainder that gives c its full length. The lower bound of 0 keeps rounding in a flat cell
  // from putting a negative number under the root.
  m(2, 2) = cell[2] * std::sqrt(std::max(0.0, 1 - cx * cx - cy * cy));
  return m;
}

double volumeOf(const Cell& cell) {
  const double ca = std::cos(cell[3] * kDegree), cb = std::cos(cell[4] * kDegree),
               cg = std::cos(cell[5] * kDegree);
  const double d = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  // Written as a negation so that a NaN is caught along with zero and negative values. Angles of
  // 60, 60 and 150 degrees, for example, give d of about -0.68: no such cell exists.
  if (!(d > 0)) return std::numeric_limits<double>::quiet_NaN();
  return cell[0] * cell[1] * cell[2] * std::sqrt(d);
}

Mat3 fromCore(const TransformMatrix& m) {
  Mat3 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double v = m(i + 1, j + 1);
      // A single-precision 1/3 times 24 rounds to 8, and 8 / 24 is 1/3 in double. An entry of 0.3
      // has 7 / 24 = 0.2917 as its nearest multiple, too far away, and stays as it is.
      const double grid = std::round(v * 24) / 24;
      r(i, j) = std::fabs(v - grid) <= 1e-5 ? grid : v;
    }
  }
  return r;
}

TransformMatrix toCore(const Mat3& m) {
  TransformMatrix r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r(i + 1, j + 1) = static_cast<float>(m(i, j));
  }
  return r;
}

double decimalValue(float value) {
  // Infinities and NaN have no decimal digits to go through, so they are returned unchanged.
  if (!std::isfinite(value)) return value;
  char text[64];
  // Without a format argument to_chars writes the shortest text that reads back to the same float.
  // It adds no terminating zero, so the end of the text is written.ptr.
  const auto written = std::to_chars(text, text + sizeof text, value);
  double out = value;
  std::from_chars(text, written.ptr, out);
  return out;
}

double largestEigenvalue(const Mat3& s) {
  // The closed form for symmetric 3x3 matrices: the eigenvalues are q + 2p cos(phi + 2k pi/3).
  const double p1 = s(0, 1) * s(0, 1) + s(0, 2) * s(0, 2) + s(1, 2) * s(1, 2);
  // A diagonal matrix has its eigenvalues on the diagonal. Taking this case out also avoids
  // dividing by p = 0 for a multiple of the identity.
  if (p1 == 0) return std::max({s(0, 0), s(1, 1), s(2, 2)});
  const double q = (s(0, 0) + s(1, 1) + s(2, 2)) / 3;
  const double p2 = (s(0, 0) - q) * (s(0, 0) - q) + (s(1, 1) - q) * (s(1, 1) - q) +
                    (s(2, 2) - q) * (s(2, 2) - q) + 2 * p1;
  const double p = std::sqrt(p2 / 6);
  Mat3 b = s;
  for (int i = 0; i < 3; ++i) b(i, i) -= q;
  for (double& x : b.e) x /= p;
  // Half the determinant of the scaled matrix is the cosine of three times phi, and rounding may
  // carry it past 1. The third of acos lies between 0 and 60 degrees, which selects the largest of
  // the three roots. For diagonal 2, 2, 2 and a single off-diagonal pair of 1: q = 2, p = 0.577, r
  // = 0, the angle is 30 degrees and the result 3.
  const double r = std::clamp(determinant(b) / 2, -1.0, 1.0);
  return q + 2 * p * std::cos(std::acos(r) / 3);
}

}  // namespace durnix::screening
