// The stable sort of the axes in use by one key.
#include "symmetry/axis_sort.h"

#include <utility>

namespace durnix {
namespace {

// Exchanges every member of two axes but their angles (inlined: the sorts do little else).
[[gnu::always_inline]] inline void exchange(TwoFoldAxis& first, TwoFoldAxis& second) {
  std::swap(first.direct, second.direct);
  std::swap(first.unitVector, second.unitVector);
  std::swap(first.deviation, second.deviation);
  std::swap(first.length, second.length);
  std::swap(first.indexProduct, second.indexProduct);
  std::swap(first.reciprocal, second.reciprocal);
  std::swap(first.partners, second.partners);
}

template <class Before, class Exchange>
void bubbleSort(AxisSet& axes, Before before, Exchange exchangeKeys) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int j = 1; j < axes.count; ++j) {
      if (before(j + 1, j)) {
        exchange(axes[j], axes[j + 1]);
        exchangeKeys(j);
        exchanged = true;
      }
    }
  }
}

}  // namespace

void sortAxes(AxisSet& axes, float TwoFoldAxis::*key) {
  bubbleSort(
      axes, [&](int later, int earlier) { return axes[later].*key < axes[earlier].*key; },
      [](int) {});
}

void sortAxes(AxisSet& axes, AxisKeys& keys) {
  auto at = [&](int j) -> float& { return keys[static_cast<size_t>(j)]; };
  bubbleSort(
      axes, [&](int later, int earlier) { return at(later) < at(earlier); },
      [&](int j) { std::swap(at(j), at(j + 1)); });
}

}  // namespace durnix
