// Double-precision 3x3 helpers for checking the geometry independently of the code under test.
#pragma once

#include <array>
#include <cmath>
#include <numbers>

#include "state/types.h"

namespace durnix::testing {

using Mat3 = std::array<std::array<double, 3>, 3>;  // [row][column], indices 0..2

inline Mat3 toMat3(const Matrix3& m) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[static_cast<size_t>(i)][static_cast<size_t>(j)] = m(i + 1, j + 1);
  }
  return r;
}

inline Mat3 multiply(const Mat3& p, const Mat3& q) {
  Mat3 r{};
  for (size_t i = 0; i < 3; ++i) {
    for (size_t j = 0; j < 3; ++j) {
      for (size_t k = 0; k < 3; ++k) r[i][j] += p[i][k] * q[k][j];
    }
  }
  return r;
}

inline Mat3 transpose(const Mat3& m) {
  Mat3 r{};
  for (size_t i = 0; i < 3; ++i) {
    for (size_t j = 0; j < 3; ++j) r[i][j] = m[j][i];
  }
  return r;
}

inline double determinant(const Mat3& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

inline Mat3 inverse(const Mat3& m) {
  const double det = determinant(m);
  Mat3 r{};
  for (size_t i = 0; i < 3; ++i) {
    for (size_t j = 0; j < 3; ++j) {
      // r[i][j] = cofactor(j, i) / det
      const size_t r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
      r[i][j] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
  }
  return r;
}

// M . G . M^T: the metric G seen through the basis change M (rows: new vectors).
inline Mat3 congruence(const Mat3& m, const Mat3& g) {
  return multiply(multiply(m, g), transpose(m));
}

// Cartesian basis vectors as rows: a along x, b in the x-y plane.
inline Mat3 basisFromCell(double a, double b, double c, double alpha, double beta, double gamma) {
  constexpr double r = std::numbers::pi / 180;
  const double ca = std::cos(alpha * r), cb = std::cos(beta * r), cg = std::cos(gamma * r);
  const double sg = std::sin(gamma * r);
  const double cy = (ca - cb * cg) / sg;
  return {{{a, 0, 0}, {b * cg, b * sg, 0}, {c * cb, c * cy, c * std::sqrt(1 - cb * cb - cy * cy)}}};
}

inline Mat3 metricOfBasis(const Mat3& rows) { return multiply(rows, transpose(rows)); }

}  // namespace durnix::testing
