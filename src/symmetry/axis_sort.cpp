// The stable sort of the axis list by one numbered field.
#include "symmetry/axis_sort.h"

#include <utility>

namespace durnix {

void sortAxes(AnalysisState& state, int field) {
  AxisList& axes = state.axisList;
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int j = 1; j < state.axisCount; ++j) {
      TwoFoldAxis& first = axes[static_cast<size_t>(j)];
      TwoFoldAxis& second = axes[static_cast<size_t>(j + 1)];
      if (second[field] < first[field]) {
        for (int f = 1; f <= 13; ++f) std::swap(first[f], second[f]);
        exchanged = true;
      }
    }
  }
}

}  // namespace durnix
