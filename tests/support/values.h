// Value helpers of the tests: cells and matrices from their numbers.
#pragma once

#include <initializer_list>

#include "state/numbers.h"
#include "state/types.h"

namespace durnix::test_support {

// A cell from its six parameters, each held as the stored single-precision value.
inline CellParameters cellOf(double a, double b, double c, double alpha, double beta,
                             double gamma) {
  return CellParameters{stored(a),     stored(b),    stored(c),
                        stored(alpha), stored(beta), stored(gamma)};
}

// A matrix from its nine elements, row by row, each held as the stored value.
inline Matrix3 matrixOf(std::initializer_list<double> rowByRow) {
  Matrix3 m;
  size_t k = 0;
  for (double value : rowByRow) m.element[k++] = stored(value);
  return m;
}

}  // namespace durnix::test_support
