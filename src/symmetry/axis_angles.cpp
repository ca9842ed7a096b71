// Angles between the two-fold axes in use and their perpendicular-partner counts.
#include "symmetry/axis_angles.h"

#include <array>
#include <cmath>

#include "state/numbers.h"

namespace durnix {
namespace {

double cosineBetween(const TwoFoldAxis& axis, const TwoFoldAxis& other) {
  const auto& u = axis.unitVector;
  const auto& v = other.unitVector;
  return static_cast<double>(u[0]) * v[0] + static_cast<double>(u[1]) * v[1] +
         static_cast<double>(u[2]) * v[2];
}

// The obtuse (or right) angle in degrees between the lines of two axes.
double foldedAngle(const TwoFoldAxis& axis, const TwoFoldAxis& other) {
  const double c = cosineBetween(axis, other);
  if (std::fabs(c) < 1e-5) return 90.0;
  double theta = std::atan(std::sqrt(std::fabs(1.0 - c * c)) / c) / kDegToRad;
  if (theta < 0) theta += 180;
  if (theta < 90) theta = 180 - theta;  // the obtuse angle between the two lines
  return theta;
}

}  // namespace

namespace {

// The range, stored angles (with kAngles) and partner counts (with kPartners) of axes
// 1..count from the folded angles `angle(i, j)` of their pairs i < j. Without kAngles the
// angles are left as they are: those of slots beyond a later pass's count stay in the records
// as an earlier pass left them.
template <bool kAngles, bool kPartners, class Angle>
AngleRange anglesAndPartners(AxisSet& axes, float criterionDegrees, Angle angle) {
  AngleRange range;
  const int n = axes.count;
  if (n <= 0) return range;
  const double criterion = criterionDegrees;
  auto partnersAt = [&](double theta) { return criterion + theta > 90 && theta - criterion < 90; };
  // Each axis's angle to itself is 0, which makes it its own partner only for a criterion
  // beyond 90 degrees.
  const bool ownPartner = partnersAt(0);
  for (int i = 1; i <= n; ++i) {
    if (kPartners) axes[i].partners = ownPartner ? 1.0f : 0.0f;
    if (kAngles && i <= 9) axes[i].angles[static_cast<size_t>(i - 1)] = 0;
  }
  // The angle between axes i and j is the same from either side, bit for bit: each pair is
  // taken once for both. The largest and smallest stored angle do not depend on the order in
  // which the pairs are seen, nor on seeing a pair twice.
  for (int i = 1; i <= n; ++i) {
    TwoFoldAxis& axis = axes[i];
    for (int j = i + 1; j <= n; ++j) {
      TwoFoldAxis& other = axes[j];
      const double theta = angle(i, j);
      if (kAngles) {
        if (theta > range.largest) range.largest = stored(theta);
        if (theta < range.smallest) range.smallest = stored(theta);
        if (j <= 9) axis.angles[static_cast<size_t>(j - 1)] = stored(theta);  // room for nine
        if (i <= 9) other.angles[static_cast<size_t>(i - 1)] = stored(theta);
      }
      if (kPartners && partnersAt(theta)) {
        axis.partners = stored(axis.partners + 1.0);
        other.partners = stored(other.partners + 1.0);
      }
    }
  }
  return range;
}

}  // namespace

DURNIX_HOT AngleRange computeAxisAngles(AxisSet& axes, float criterion) {
  return anglesAndPartners<true, true>(axes, criterion,
                                       [&](int i, int j) { return foldedAngle(axes[i], axes[j]); });
}

double PairAngles::between(const AxisSet& axes, const AxisTags& tags, int i, int j) {
  const size_t s = tags[static_cast<size_t>(i)], t = tags[static_cast<size_t>(j)];
  const unsigned knownOfS = known_[s], knownOfT = known_[t];
  if ((knownOfS >> t & 1u) == 0) {
    theta_[s][t] = theta_[t][s] = foldedAngle(axes[i], axes[j]);
    known_[s] = static_cast<uint16_t>(knownOfS | 1u << t);
    known_[t] = static_cast<uint16_t>(knownOfT | 1u << s);
  }
  return theta_[s][t];
}

DURNIX_HOT AngleRange computeAxisAngles(AxisSet& axes, float criterion, PairAngles& pairs,
                                        const AxisTags& tags, bool partnersCounted) {
  auto angle = [&](int i, int j) { return pairs.between(axes, tags, i, j); };
  if (partnersCounted) return anglesAndPartners<true, false>(axes, criterion, angle);
  return anglesAndPartners<true, true>(axes, criterion, angle);
}

double partnerBound(float criterion) {
  return std::sin(static_cast<double>(criterion) * kDegToRad);
}

DURNIX_HOT void countPerpendicularPartners(AxisSet& axes, float criterionDegrees, double bound) {
  const int n = axes.count;
  if (n <= 0) return;
  const double criterion = criterionDegrees;
  // The folded angle grows with |cos|: it is within the criterion of 90 degrees for |cos|
  // below sin(criterion). Only cosines near that bound need the angle itself, as
  // computeAxisAngles forms it, so that the count is the same to the last bit.
  const double surelyIn = bound * (1 - 1e-6), surelyOut = bound * (1 + 1e-6);
  auto partners = [&](int i, int j) {
    const double c = std::fabs(cosineBetween(axes[i], axes[j]));
    if (c >= 1e-5 && c < surelyIn) return true;
    if (c > surelyOut) return false;
    const double theta = foldedAngle(axes[i], axes[j]);
    return criterion + theta > 90 && theta - criterion < 90;
  };
  // Each pair is judged once for both of its axes: its cosine and angle are the same from
  // either side, bit for bit. An axis is its own partner when the criterion exceeds 90, as
  // the angle 0 shows.
  std::array<int, 101> count;
  for (int i = 1; i <= n; ++i) count[static_cast<size_t>(i)] = criterion > 90 ? 1 : 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      if (!partners(i, j)) continue;
      ++count[static_cast<size_t>(i)];
      ++count[static_cast<size_t>(j)];
    }
  }
  for (int i = 1; i <= n; ++i) axes[i].partners = stored(count[static_cast<size_t>(i)]);
}

DURNIX_HOT void countPerpendicularPartners(AxisSet& axes, float criterion, PairAngles& pairs,
                                           const AxisTags& tags) {
  anglesAndPartners<false, true>(axes, criterion,
                                 [&](int i, int j) { return pairs.between(axes, tags, i, j); });
}

}  // namespace durnix
