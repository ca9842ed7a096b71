// Cell transformations: the start matrix, the metric transformation, the reduction guard.
#include "geometry/transform.h"

#include "tables/matrix_table.h"

namespace durnix {

TransformMatrix startMatrix(Centring centring, int storedMatrixNumber,
                            const TransformMatrix& userMatrix) {
  if (static_cast<int>(centring) >= static_cast<int>(Centring::X)) return userMatrix;
  return storedMatrix(storedMatrixNumber)
      .multiply(storedMatrix(kCentringBase + static_cast<int>(centring)));
}

MetricTensor transformMetric(const MetricTensor& g, const TransformMatrix& m) {
  return m.multiply(g.multiply(m.transpose()));
}

TransformMatrix applyTableMatrix(const Matrix3& t, const TransformMatrix& transform,
                                 ReductionGuard& guard) {
  const TransformMatrix product = t.multiply(transform);
  guard.count();
  return product;
}

}  // namespace durnix
