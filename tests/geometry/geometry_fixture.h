// Shared helpers of the geometry tests: matrices and cells from their values.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "state/numbers.h"
#include "state/types.h"

namespace durnix::testing {

// A matrix from its nine elements, row by row.
inline Matrix3 matrixOf(const std::array<double, 9>& rows) {
  Matrix3 m;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) m(i, j) = stored(rows[static_cast<size_t>(3 * (i - 1) + j - 1)]);
  }
  return m;
}

inline CellParameters cellOf(double a, double b, double c, double alpha, double beta,
                             double gamma) {
  return CellParameters{stored(a),     stored(b),    stored(c),
                        stored(alpha), stored(beta), stored(gamma)};
}

}  // namespace durnix::testing
