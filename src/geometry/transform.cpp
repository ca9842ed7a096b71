// Cell transformations: the start matrix, the metric transformation, composing and inverting.
#include "geometry/transform.h"

#include "tables/matrix_table.h"

namespace durnix {
namespace {

// product := p . q, each element stored as a single-precision real.
void multiplyInto(Matrix3& product, const Matrix3& p, const Matrix3& q) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      double sum = 0;
      for (int k = 1; k <= 3; ++k) sum += static_cast<double>(p(i, k)) * q(k, j);
      product(i, j) = stored(sum);
    }
  }
}

}  // namespace

void buildStartMatrix(AnalysisState& state) {
  if (state.latticeIndex < 8) {
    const Matrix3& loopMatrix = state.tableMatrix(state.loopIndex);
    const Matrix3& centring = state.tableMatrix(kCentringBase + state.latticeIndex);
    multiplyInto(state.cellTransform, loopMatrix, centring);
  } else {
    state.cellTransform = state.userMatrix;
  }
}

void transformMetric(AnalysisState& state) {
  const Matrix3& m = state.cellTransform;
  MetricTensor& g = state.metric;
  Matrix3& x = state.reciprocalMetric;  // scratch: X = G . M^T
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      double sum = 0;
      for (int k = 1; k <= 3; ++k) sum += static_cast<double>(g(i, k)) * m(j, k);
      x(i, j) = stored(sum);
    }
  }
  multiplyInto(g, m, x);
}

void applyTableMatrix(AnalysisState& state, int n) {
  state.transformInverse = state.cellTransform;  // scratch W
  multiplyInto(state.cellTransform, state.tableMatrix(n), state.transformInverse);
  state.reductionStepCount = static_cast<int16_t>(state.reductionStepCount + 1);
  if (state.reductionStepCount > kReductionStepLimit) throw ReductionGuardStop{};
}

void invertTransform(AnalysisState& state) {
  const Matrix3& m = state.cellTransform;
  auto e = [&](int i, int j) { return static_cast<double>(m(i, j)); };
  // cofactor(i, j) of element (i, j)
  auto cofactor = [&](int i, int j) {
    const int r1 = i == 1 ? 2 : 1, r2 = i == 3 ? 2 : 3;
    const int c1 = j == 1 ? 2 : 1, c2 = j == 3 ? 2 : 3;
    const double minor = e(r1, c1) * e(r2, c2) - e(r1, c2) * e(r2, c1);
    return (i + j) % 2 == 0 ? minor : -minor;
  };
  const double det = e(1, 1) * (e(2, 2) * e(3, 3) - e(2, 3) * e(3, 2)) -
                     e(1, 2) * (e(2, 1) * e(3, 3) - e(2, 3) * e(3, 1)) +
                     e(1, 3) * (e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1));
  if (det == 0) return;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) state.transformInverse(i, j) = stored(cofactor(j, i) / det);
  }
}

}  // namespace durnix
