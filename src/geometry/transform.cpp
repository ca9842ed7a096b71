// Cell transformations: the start matrix, the metric transformation, composing and inverting.
#include "geometry/transform.h"

#include "tables/matrix_table.h"

namespace durnix {
void buildStartMatrix(AnalysisState& state) {
  if (state.latticeIndex < 8) {
    const Matrix3& loopMatrix = state.tableMatrix(state.loopIndex);
    const Matrix3& centring = state.tableMatrix(kCentringBase + state.latticeIndex);
    state.cellTransform = loopMatrix.multiply(centring);
  } else {
    state.cellTransform = state.userMatrix;
  }
}

void transformMetric(AnalysisState& state) {
  const Matrix3& m = state.cellTransform;
  MetricTensor& g = state.metric;
  g = m.multiply(g.multiply(m.transpose()));
}

void applyTableMatrix(AnalysisState& state, int n) {
  state.transformInverse = state.cellTransform;
  state.cellTransform = state.tableMatrix(n).multiply(state.cellTransform);
  state.reductionStepCount = static_cast<int16_t>(state.reductionStepCount + 1);
  if (state.reductionStepCount > kReductionStepLimit) throw ReductionGuardStop{};
}

void invertTransform(AnalysisState& state) {
  if (const auto inverse = state.cellTransform.inverse()) state.transformInverse = *inverse;
}

}  // namespace durnix
