// The stable sort of the axis list by one member.
#include "symmetry/axis_sort.h"

#include <utility>

namespace durnix {

void sortAxes(AnalysisState& state, float TwoFoldAxis::*key) {
  AxisList& axes = state.axisList;
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int j = 1; j < state.axisCount; ++j) {
      TwoFoldAxis& first = axes[static_cast<size_t>(j)];
      TwoFoldAxis& second = axes[static_cast<size_t>(j + 1)];
      if (second.*key < first.*key) {
        std::swap(first.direct, second.direct);
        std::swap(first.unitVector, second.unitVector);
        std::swap(first.deviation, second.deviation);
        std::swap(first.length, second.length);
        std::swap(first.indexProduct, second.indexProduct);
        std::swap(first.reciprocal, second.reciprocal);
        std::swap(first.partners, second.partners);
        exchanged = true;
      }
    }
  }
}

}  // namespace durnix
