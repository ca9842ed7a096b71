// Angles between the two-fold axes in use and their perpendicular-partner counts.
#include "symmetry/axis_angles.h"

#include <cmath>

namespace durnix {

void computeAxisAngles(AnalysisState& state) {
  state.maxAxisAngle = 0;
  state.minAxisAngle = 180;
  const int n = state.axisCount;
  if (n <= 0) return;
  const double criterion = state.activeCriterion;
  for (int i = 1; i <= n; ++i) {
    TwoFoldAxis& axis = state.axisList[static_cast<size_t>(i)];
    axis[13] = 0;
    for (int j = 1; j <= n; ++j) {
      const TwoFoldAxis& other = state.axisList[static_cast<size_t>(j)];
      double theta = 0;
      if (j != i) {
        const double c = static_cast<double>(axis[4]) * other[4] +
                         static_cast<double>(axis[5]) * other[5] +
                         static_cast<double>(axis[6]) * other[6];
        if (std::fabs(c) < 1e-5) {
          theta = 90;
        } else {
          theta = std::atan(std::sqrt(std::fabs(1.0 - c * c)) / c) / state.degToRad;
          if (theta < 0) theta += 180;
          if (theta < 90) theta = 180 - theta;  // the obtuse angle between the two lines
        }
        if (theta > state.maxAxisAngle) state.maxAxisAngle = stored(theta);
        if (theta < state.minAxisAngle) state.minAxisAngle = stored(theta);
      }
      if (13 + j <= 22) axis[13 + j] = stored(theta);  // room for nine axes
      if (criterion + theta > 90 && theta - criterion < 90) axis[13] = stored(axis[13] + 1.0);
    }
  }
}

}  // namespace durnix
