// The stable sort of the axes in use by one key.
#include "symmetry/axis_sort.h"

#include <array>

#include "state/numbers.h"

namespace durnix {
namespace {

// Every member of an axis but its angles, which stay with the position.
struct Movable {
  std::array<float, 3> direct, unitVector;
  float deviation, length, indexProduct;
  std::array<float, 3> reciprocal;
  float partners;
};

[[gnu::always_inline]] inline Movable movableOf(const TwoFoldAxis& axis) {
  return {axis.direct,       axis.unitVector, axis.deviation, axis.length,
          axis.indexProduct, axis.reciprocal, axis.partners};
}

[[gnu::always_inline]] inline void place(TwoFoldAxis& axis, const Movable& m) {
  axis.direct = m.direct;
  axis.unitVector = m.unitVector;
  axis.deviation = m.deviation;
  axis.length = m.length;
  axis.indexProduct = m.indexProduct;
  axis.reciprocal = m.reciprocal;
  axis.partners = m.partners;
}

// A stable insertion sort by `keyOf(j)`, moving keys of their own with `moveKey(to, from)` and
// `setKey(j, key)`. It gives the order of passes of adjacent exchanges whenever the later of
// two axes is exchanged for a strictly smaller key: neither moves an axis past a NaN key
// (which compares false both ways), and between NaN keys both leave the one stable order.
template <class KeyOf, class MoveKey, class SetKey>
void insertionSort(AxisSet& axes, AxisTags* tags, KeyOf keyOf, MoveKey moveKey, SetKey setKey) {
  for (int i = 2; i <= axes.count; ++i) {
    const float key = keyOf(i);
    if (!(key < keyOf(i - 1))) continue;
    const Movable moving = movableOf(axes[i]);
    const uint8_t tag = tags != nullptr ? (*tags)[static_cast<size_t>(i)] : 0;
    int j = i;
    for (; j > 1 && key < keyOf(j - 1); --j) {
      place(axes[j], movableOf(axes[j - 1]));
      moveKey(j, j - 1);
      if (tags != nullptr) (*tags)[static_cast<size_t>(j)] = (*tags)[static_cast<size_t>(j - 1)];
    }
    place(axes[j], moving);
    setKey(j, key);
    if (tags != nullptr) (*tags)[static_cast<size_t>(j)] = tag;
  }
}

}  // namespace

DURNIX_HOT void sortAxes(AxisSet& axes, float TwoFoldAxis::*key, AxisTags* tags) {
  // The key is a member: it moves with the rest of the axis.
  insertionSort(
      axes, tags, [&](int j) { return axes[j].*key; }, [](int, int) {}, [](int, float) {});
}

DURNIX_HOT void sortAxes(AxisSet& axes, AxisKeys& keys, AxisTags* tags) {
  auto at = [&](int j) -> float& { return keys[static_cast<size_t>(j)]; };
  insertionSort(
      axes, tags, [&](int j) { return at(j); }, [&](int to, int from) { at(to) = at(from); },
      [&](int j, float key) { at(j) = key; });
}

}  // namespace durnix
