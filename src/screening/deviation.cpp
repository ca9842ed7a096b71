// Angular deviations of two-fold axes in double precision and their standard uncertainties.
#include "screening/deviation.h"

#include <algorithm>
#include <cmath>

namespace durnix::screening {

double differenceStep(const Cell& cell, size_t k) { return k < 3 ? 1e-6 * cell[k] : 1e-4; }

CellStencil::CellStencil(const Cell& cell, const Uncertainties& su) : cell_(cell) {
  // An angle's step changes its own cosine (and gamma's sine) only.
  const Vec3 cosines = anglesCosines(cell);
  const double sineGamma = std::sin(cell[5] * kDegree);
  direct_[0] = basisOf(cell, cosines, sineGamma);
  reciprocal_[0] = transpose(inverse(direct_[0]));
  for (size_t shift = 1; shift < 13; ++shift) {
    const size_t k = (shift - 1) / 2;
    if (!(su[k] > 0)) continue;
    step_[k] = differenceStep(cell, k);
    Cell shifted = cell;
    shifted[k] += shift % 2 == 1 ? step_[k] : -step_[k];
    if (k < 3) {
      // A length scales its basis vector and, inversely, its reciprocal one; nothing else.
      const double scale = shifted[k] / cell[k];
      direct_[shift] = direct_[0];
      reciprocal_[shift] = reciprocal_[0];
      for (int j = 0; j < 3; ++j) {
        direct_[shift](static_cast<int>(k), j) *= scale;
        reciprocal_[shift](static_cast<int>(k), j) /= scale;
      }
    } else {
      Vec3 shiftedCosines = cosines;
      shiftedCosines[k - 3] = std::cos(shifted[k] * kDegree);
      const double shiftedSine = k == 5 ? std::sin(shifted[5] * kDegree) : sineGamma;
      direct_[shift] = basisOf(shifted, shiftedCosines, shiftedSine);
      reciprocal_[shift] = transpose(inverse(direct_[shift]));
    }
  }
}

namespace {

constexpr double kRoundingFloor = 1e-9;  // degrees

Vec3 unitCross(const Vec3& t, const Vec3& r) {
  Vec3 e = cross(t, r);
  const double scale = 1 / (norm(t) * norm(r));
  for (double& x : e) x *= scale;
  return e;
}

}  // namespace

AxisDeviation axisDeviation(const CellStencil& stencil, const Vec3& direct, const Vec3& reciprocal,
                            const Uncertainties& su) {
  auto vectors = [&](size_t shift) {
    return std::array<Vec3, 2>{rowTimes(direct, stencil.direct(shift)),
                               rowTimes(reciprocal, stencil.reciprocal(shift))};
  };
  const auto [t, r] = vectors(0);
  AxisDeviation out;
  out.delta = std::atan2(norm(cross(t, r)), std::fabs(dot(t, r))) / kDegree;
  Mat3 sigma2;
  for (size_t k = 0; k < 6; ++k) {
    if (!(su[k] > 0)) continue;
    const auto [tUp, rUp] = vectors(1 + 2 * k);
    const auto [tDown, rDown] = vectors(2 + 2 * k);
    const Vec3 up = unitCross(tUp, rUp), down = unitCross(tDown, rDown);
    Vec3 column{};
    for (size_t i = 0; i < 3; ++i) column[i] = (up[i] - down[i]) / (2 * stencil.step(k));
    // Sigma is symmetric: its upper triangle, the lower one copied below.
    for (int i = 0; i < 3; ++i) {
      for (int j = i; j < 3; ++j) {
        sigma2(i, j) +=
            column[static_cast<size_t>(i)] * column[static_cast<size_t>(j)] * su[k] * su[k];
      }
    }
  }
  sigma2(1, 0) = sigma2(0, 1);
  sigma2(2, 0) = sigma2(0, 2);
  sigma2(2, 1) = sigma2(1, 2);
  // Along e the variance is that of |e| = sin(delta), to first order that of delta times
  // cos^2(delta): the closed form where delta >> sigma. Where delta is zero e has no direction
  // and the largest eigenvalue gives the scale of the deviations the s.u.s allow. The weight
  // |e|^4 / (|e|^4 + lambda^2) passes from one to the other; at delta = 3 sigma it is 0.99.
  const Vec3 e = unitCross(t, r);
  const double e2 = dot(e, e);
  const double largest = std::max(0.0, largestEigenvalue(sigma2));
  double variance = largest;
  if (e2 > 0) {
    const Vec3 along = timesColumn(sigma2, e);
    const double cosine = std::cos(out.delta * kDegree);
    const double projected = dot(e, along) / e2 / (cosine * cosine);
    const double w = e2 * e2 / (e2 * e2 + largest * largest);
    variance = w * projected + (1 - w) * largest;
  }
  out.sigma = std::sqrt(std::max(0.0, variance)) / kDegree;
  // Below 1e-9 degree both are rounding of the double arithmetic, not deviations.
  if (out.delta < kRoundingFloor) out.delta = 0;
  if (out.sigma < kRoundingFloor) out.sigma = 0;
  return out;
}

}  // namespace durnix::screening
