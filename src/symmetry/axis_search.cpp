// The two-fold axis search: direct and reciprocal lattice rows that coincide.
#include "symmetry/axis_search.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "geometry/cell_geometry.h"
#include "symmetry/axis_sort.h"

namespace durnix {

constexpr int kRowCount = 37;
constexpr int16_t kAxisSlots = 100;
constexpr int16_t kAxesKeptWhenFull = 50;

void prepareLatticeRows(AnalysisState& state) {
  for (int i = 1; i <= kRowCount; ++i) {
    rowToCartesian(state, i);
    const double x = state.rowCartesian[0], y = state.rowCartesian[1], z = state.rowCartesian[2];
    auto& g = state.rowGeometry[static_cast<size_t>(i)];
    g[1] = stored(x * x);
    g[2] = stored(y * y);
    g[3] = stored(z * z);
    g[4] = stored(y * x);
    g[5] = stored(z * x);
    g[6] = stored(z * y);
    g[7] = stored(x);
    g[8] = stored(y);
    g[9] = stored(z);
    state.rowLength[static_cast<size_t>(i)] =
        stored(std::sqrt(std::fabs(static_cast<double>(g[1]) + g[2] + g[3])));
  }
  if (!state.sortRowsByLength) return;
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (size_t i = 1; i < kRowCount; ++i) {
      if (state.rowLength[i + 1] < state.rowLength[i]) {
        std::swap(state.latticeRows[i], state.latticeRows[i + 1]);
        std::swap(state.rowGeometry[i], state.rowGeometry[i + 1]);
        std::swap(state.rowLength[i], state.rowLength[i + 1]);
        exchanged = true;
      }
    }
  }
}

void searchTwoFoldAxes(AnalysisState& state) {
  state.axesFound = 0;
  state.axisCount = 0;
  const Matrix3& f = state.fracMatrix;
  for (size_t p = 1; p <= kRowCount; ++p) {
    const LatticeRow& reciprocal = state.latticeRows[p];
    const double h = reciprocal[0], k = reciprocal[1], l = reciprocal[2];
    // r = h a* + k b* + l c*, the rows of F being a*, b*, c*.
    const double rx = h * f(1, 1) + k * f(2, 1) + l * f(3, 1);
    const double ry = k * f(2, 2) + l * f(3, 2);
    const double rz = l * f(3, 3);
    // |t x r|^2 as a quadratic form in the components of t.
    const double qa = ry * ry + rz * rz;
    const double qb = rx * rx + rz * rz;
    const double qc = rx * rx + ry * ry;
    const double qd = -2.0 * rx * ry;
    const double qe = -2.0 * rx * rz;
    const double qf = -2.0 * ry * rz;
    for (size_t q = 1; q <= kRowCount; ++q) {
      const LatticeRow& direct = state.latticeRows[q];
      const int n = std::abs(direct[0] * reciprocal[0] + direct[1] * reciprocal[1] +
                             direct[2] * reciprocal[2]);
      if (n != 1 && n != 2) continue;
      const auto& g = state.rowGeometry[q];
      // Q / N^2 = tan^2 of the angle between t and r, since t . r = N.
      double tan2 = qa * g[1] + qb * g[2] + qc * g[3] + qd * g[4] + qe * g[5] + qf * g[6];
      if (n == 2) tan2 /= 4.0;
      if (tan2 > state.criterionTan2) continue;
      const double delta = std::atan(std::sqrt(std::fabs(tan2))) / state.degToRad;
      if (state.axisCount == kAxisSlots) {
        sortAxes(state, 7);
        state.axisCount = kAxesKeptWhenFull;
      }
      state.axisCount = static_cast<int16_t>(state.axisCount + 1);
      state.axesFound = static_cast<int16_t>(state.axesFound + 1);
      TwoFoldAxis& axis = state.axisList[static_cast<size_t>(state.axisCount)];
      const double length = state.rowLength[q];
      for (int c = 0; c < 3; ++c) {
        axis[1 + c] = stored(direct[static_cast<size_t>(c)]);
        axis[10 + c] = stored(reciprocal[static_cast<size_t>(c)]);
        axis[4 + c] = stored(g[static_cast<size_t>(7 + c)] / length);
      }
      axis[7] = stored(delta);
      axis[8] = stored(length);
      axis[9] = stored(n);
    }
  }
}

}  // namespace durnix
