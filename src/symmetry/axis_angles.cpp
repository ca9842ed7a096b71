// Angles between the two-fold axes in use and their perpendicular-partner counts.
#include "symmetry/axis_angles.h"

#include <array>
#include <cmath>

namespace {

// Pairs of at most this many axes are computed once each.
constexpr int kMaxAngles = 16;

}  // namespace

namespace durnix {
namespace {

double cosineBetween(const TwoFoldAxis& axis, const TwoFoldAxis& other) {
  const auto& u = axis.unitVector;
  const auto& v = other.unitVector;
  return static_cast<double>(u[0]) * v[0] + static_cast<double>(u[1]) * v[1] +
         static_cast<double>(u[2]) * v[2];
}

// The obtuse (or right) angle in degrees between the lines of axes i and j.
double foldedAngle(const AnalysisState& state, int i, int j) {
  const TwoFoldAxis& axis = state.axisList[static_cast<size_t>(i)];
  const TwoFoldAxis& other = state.axisList[static_cast<size_t>(j)];
  const double c = cosineBetween(axis, other);
  if (std::fabs(c) < 1e-5) return 90.0;
  double theta = std::atan(std::sqrt(std::fabs(1.0 - c * c)) / c) / state.degToRad;
  if (theta < 0) theta += 180;
  if (theta < 90) theta = 180 - theta;  // the obtuse angle between the two lines
  return theta;
}

}  // namespace

void computeAxisAngles(AnalysisState& state) {
  state.maxAxisAngle = 0;
  state.minAxisAngle = 180;
  const int n = state.axisCount;
  if (n <= 0) return;
  const double criterion = state.activeCriterion;
  // The angle between axes i and j is the same from either side: each pair is taken once.
  std::array<std::array<double, kMaxAngles + 1>, kMaxAngles + 1> folded{};
  auto angleBetween = [&](int i, int j) { return foldedAngle(state, i, j); };
  const bool cached = n <= kMaxAngles;
  if (cached) {
    for (int i = 1; i <= n; ++i) {
      for (int j = i + 1; j <= n; ++j) {
        folded[static_cast<size_t>(i)][static_cast<size_t>(j)] = angleBetween(i, j);
        folded[static_cast<size_t>(j)][static_cast<size_t>(i)] =
            folded[static_cast<size_t>(i)][static_cast<size_t>(j)];
      }
    }
  }
  for (int i = 1; i <= n; ++i) {
    TwoFoldAxis& axis = state.axisList[static_cast<size_t>(i)];
    axis.partners = 0;
    for (int j = 1; j <= n; ++j) {
      double theta = 0;
      if (j != i) {
        theta =
            cached ? folded[static_cast<size_t>(i)][static_cast<size_t>(j)] : angleBetween(i, j);
        if (theta > state.maxAxisAngle) state.maxAxisAngle = stored(theta);
        if (theta < state.minAxisAngle) state.minAxisAngle = stored(theta);
      }
      if (j <= 9) axis.angles[static_cast<size_t>(j - 1)] = stored(theta);  // room for nine axes
      if (criterion + theta > 90 && theta - criterion < 90)
        axis.partners = stored(axis.partners + 1.0);
    }
  }
}

void countPerpendicularPartners(AnalysisState& state) {
  const int n = state.axisCount;
  if (n <= 0) return;
  const double criterion = state.activeCriterion;
  // The folded angle grows with |cos|: it is within the criterion of 90 degrees for |cos|
  // below sin(criterion). Only cosines near that bound need the angle itself, as
  // computeAxisAngles forms it, so that the count is the same to the last bit.
  const double bound = std::sin(criterion * state.degToRad);
  const double surelyIn = bound * (1 - 1e-6), surelyOut = bound * (1 + 1e-6);
  auto partners = [&](int i, int j) {
    const double c = std::fabs(cosineBetween(state.axisList[static_cast<size_t>(i)],
                                             state.axisList[static_cast<size_t>(j)]));
    if (c >= 1e-5 && c < surelyIn) return true;
    if (c > surelyOut) return false;
    const double theta = foldedAngle(state, i, j);
    return criterion + theta > 90 && theta - criterion < 90;
  };
  for (int i = 1; i <= n; ++i) {
    TwoFoldAxis& axis = state.axisList[static_cast<size_t>(i)];
    axis.partners = 0;
    for (int j = 1; j <= n; ++j) {
      // An axis is its own partner when the criterion exceeds 90, as the angle 0 shows.
      const bool partner = j == i ? criterion > 90 : partners(i, j);
      if (partner) axis.partners = stored(axis.partners + 1.0);
    }
  }
}

}  // namespace durnix
