// Cell transformations: the start matrix, the metric transformation, the reduction guard.
#include "geometry/transform.h"

#include "state/numbers.h"
#include "tables/matrix_table.h"

namespace durnix {

TransformMatrix startMatrix(Centring centring, int storedMatrixNumber,
                            const TransformMatrix& userMatrix) {
  if (static_cast<int>(centring) >= static_cast<int>(Centring::X)) return userMatrix;
  return storedMatrix(storedMatrixNumber)
      .multiply(storedMatrix(kCentringBase + static_cast<int>(centring)));
}

DURNIX_HOT MetricTensor transformMetric(const MetricTensor& g, const TransformMatrix& m) {
  // X = G . M^T, each element stored; then M . X.
  Matrix3 x;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      double sum = 0;
      for (int k = 1; k <= 3; ++k) sum += static_cast<double>(g(i, k)) * m(j, k);
      x(i, j) = stored(sum);
    }
  }
  return m.multiply(x);
}

DURNIX_HOT TransformMatrix applyTableMatrix(const Matrix3& t, const TransformMatrix& transform,
                                            ReductionGuard& guard) {
  const TransformMatrix product = t.multiply(transform);
  guard.count();
  return product;
}

}  // namespace durnix
