// The two-fold axis search: direct and reciprocal lattice rows that coincide.
#include "symmetry/axis_search.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

#include "state/numbers.h"
#include "tables/matrix_table.h"

namespace durnix {

constexpr int kRowCount = 37;
constexpr int16_t kAxisSlots = 100;
constexpr int16_t kAxesKeptWhenFull = 50;

namespace {

// For each reciprocal row p (1..37) the direct rows q whose index product |u h + v k + w l|
// is 1 or 2, in increasing q: the only pairs that can be two-fold axes.
struct RowPairs {
  std::array<uint16_t, kRowCount + 2> start{};  // pairs of row p: start[p] .. start[p + 1] - 1
  std::array<uint8_t, kRowCount * kRowCount> direct{};
  std::array<uint8_t, kRowCount * kRowCount> product{};
  // The direct rows of the pairs of row p with index product 2 alone, in the same order:
  // twoStart[p] .. twoStart[p + 1] - 1 of twoDirect.
  std::array<uint16_t, kRowCount + 2> twoStart{};
  std::array<uint8_t, kRowCount * kRowCount> twoDirect{};
};

RowPairs pairsOf(const LatticeRowList& rows) {
  RowPairs pairs;
  size_t m = 0, two = 0;
  for (size_t p = 1; p <= kRowCount; ++p) {
    pairs.start[p] = static_cast<uint16_t>(m);
    pairs.twoStart[p] = static_cast<uint16_t>(two);
    for (size_t q = 1; q <= kRowCount; ++q) {
      const int n =
          std::abs(rows[q][0] * rows[p][0] + rows[q][1] * rows[p][1] + rows[q][2] * rows[p][2]);
      if (n != 1 && n != 2) continue;
      pairs.direct[m] = static_cast<uint8_t>(q);
      pairs.product[m] = static_cast<uint8_t>(n);
      ++m;
      if (n == 2) pairs.twoDirect[two++] = static_cast<uint8_t>(q);
    }
  }
  pairs.start[kRowCount + 1] = static_cast<uint16_t>(m);
  pairs.twoStart[kRowCount + 1] = static_cast<uint16_t>(two);
  return pairs;
}

// Keeps the pair of direct row q and `reciprocal` as the next axis; when the 100 slots are
// full, the 50 with the smallest deviations stay.
void acceptAxis(AxisSet& axes, const LatticeRows& rows, size_t q, const LatticeRow& reciprocal,
                int n, double tan2) {
  const double delta = std::atan(std::sqrt(std::fabs(tan2))) / kDegToRad;
  if (axes.count == kAxisSlots) {
    sortAxes(axes, &TwoFoldAxis::deviation);
    axes.count = kAxesKeptWhenFull;
  }
  axes.count = static_cast<int16_t>(axes.count + 1);
  axes.found = static_cast<int16_t>(axes.found + 1);
  TwoFoldAxis& axis = axes[axes.count];
  axis = TwoFoldAxis{};
  const LatticeRow& direct = rows.rows[q];
  const auto& g = rows.geometry[q];
  const double length = rows.length[q];
  for (size_t c = 0; c < 3; ++c) {
    axis.direct[c] = stored(direct[c]);
    axis.reciprocal[c] = stored(reciprocal[c]);
    axis.unitVector[c] = stored(g[7 + c] / length);
  }
  axis.deviation = stored(delta);
  axis.length = stored(length);
  axis.indexProduct = stored(n);
}

}  // namespace

float criterionTan2(float criterion) {
  const float tangent = stored(std::tan(kDegToRad * static_cast<double>(criterion)));
  return stored(static_cast<double>(tangent) * tangent);
}

LatticeRows latticeRowsOf(const LatticeRowList& order, const Matrix3& ortho, bool sortByLength) {
  LatticeRows out;
  out.rows = order;
  for (size_t i = 1; i <= kRowCount; ++i) {
    const std::array<float, 3> cartesian = cartesianOf(out.rows[i], ortho);
    const double x = cartesian[0], y = cartesian[1], z = cartesian[2];
    auto& g = out.geometry[i];
    g[1] = stored(x * x);
    g[2] = stored(y * y);
    g[3] = stored(z * z);
    g[4] = stored(y * x);
    g[5] = stored(z * x);
    g[6] = stored(z * y);
    g[7] = stored(x);
    g[8] = stored(y);
    g[9] = stored(z);
    out.length[i] = stored(std::sqrt(std::fabs(static_cast<double>(g[1]) + g[2] + g[3])));
  }
  if (!sortByLength) return out;
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (size_t i = 1; i < kRowCount; ++i) {
      if (out.length[i + 1] < out.length[i]) {
        std::swap(out.rows[i], out.rows[i + 1]);
        std::swap(out.geometry[i], out.geometry[i + 1]);
        std::swap(out.length[i], out.length[i + 1]);
        exchanged = true;
      }
    }
  }
  return out;
}

AxisSet searchAxes(const LatticeRows& rows, const Frame& frame, float tan2) {
  AxisSet axes;
  const Matrix3& f = frame.frac;
  // The pairs with index product 1 or 2, of the table's row order (read once and shared) or
  // of the order in hand.
  static const RowPairs kTablePairs = pairsOf(tableLatticeRows());
  std::unique_ptr<RowPairs> ownPairs;
  if (rows.rows != tableLatticeRows()) ownPairs = std::make_unique<RowPairs>(pairsOf(rows.rows));
  const RowPairs& pairs = ownPairs ? *ownPairs : kTablePairs;
  // The direct rows' quadratic terms, read once for all pairs, and their squared lengths.
  std::array<std::array<double, 7>, kRowCount + 1> term;
  std::array<double, kRowCount + 1> directLength2;
  // The shortest direct row, for a quick rejection of all pairs of a reciprocal row at once;
  // a NaN length (which rejects nothing) disables it.
  double shortest2 = std::numeric_limits<double>::infinity();
  bool lengthsAreNumbers = true;
  for (size_t q = 1; q <= kRowCount; ++q) {
    for (size_t t = 1; t <= 6; ++t) term[q][t] = rows.geometry[q][t];
    directLength2[q] = term[q][1] + term[q][2] + term[q][3];
    if (std::isnan(directLength2[q])) lengthsAreNumbers = false;
    if (directLength2[q] < shortest2) shortest2 = directLength2[q];
  }
  const double limit = tan2;
  for (size_t p = 1; p <= kRowCount; ++p) {
    const LatticeRow& reciprocal = rows.rows[p];
    const double h = reciprocal[0], k = reciprocal[1], l = reciprocal[2];
    // r = h a* + k b* + l c*, the rows of F being a*, b*, c*.
    const double rx = h * f(1, 1) + k * f(2, 1) + l * f(3, 1);
    const double ry = k * f(2, 2) + l * f(3, 2);
    const double rz = l * f(3, 3);
    // A quick rejection first: by Lagrange's identity |t x r|^2 = |t|^2 |r|^2 - (t . r)^2,
    // and t . r = N, so the pair is within the criterion when |t|^2 |r|^2 <= N^2 (1 + tan^2).
    // The values in hand (single-precision row products, a frame and its inverse held in
    // single precision, rows of a reduced cell) keep the identity within about 1e-6 of
    // |t|^2 |r|^2 of the quadratic form below; a pair whose |t|^2 exceeds the bound by the
    // factor 1 / (1 - 1e-3) cannot pass the form. A NaN or infinite bound rejects nothing:
    // such pairs go on to the form.
    const double reciprocalLength2 = rx * rx + ry * ry + rz * rz;
    const std::array<double, 3> longest = {0, (1.0 + limit) / (1.0 - 1e-3) / reciprocalLength2,
                                           4.0 * (1.0 + limit) / (1.0 - 1e-3) / reciprocalLength2};
    // When even the shortest direct row is too long for an index product of 2, every pair of
    // this reciprocal row is rejected by the test below.
    if (lengthsAreNumbers && longest[2] < shortest2) continue;
    // |t x r|^2 as a quadratic form in the components of t.
    const double qa = ry * ry + rz * rz;
    const double qb = rx * rx + rz * rz;
    const double qc = rx * rx + ry * ry;
    const double qd = -2.0 * rx * ry;
    const double qe = -2.0 * rx * rz;
    const double qf = -2.0 * ry * rz;
    auto tryPair = [&](size_t q, int n) {
      if (directLength2[q] > longest[static_cast<size_t>(n)]) return;
      const auto& g = term[q];
      // Q / N^2 = tan^2 of the angle between t and r, since t . r = N.
      double pairTan2 = qa * g[1] + qb * g[2] + qc * g[3] + qd * g[4] + qe * g[5] + qf * g[6];
      if (n == 2) pairTan2 /= 4.0;
      if (pairTan2 > limit) return;
      acceptAxis(axes, rows, q, reciprocal, n, pairTan2);
    };
    if (lengthsAreNumbers && longest[1] < shortest2) {
      // Every pair of index product 1 fails the quick rejection: the others alone, in order.
      for (size_t m = pairs.twoStart[p]; m < pairs.twoStart[p + 1]; ++m) {
        tryPair(pairs.twoDirect[m], 2);
      }
      continue;
    }
    for (size_t m = pairs.start[p]; m < pairs.start[p + 1]; ++m) {
      tryPair(pairs.direct[m], pairs.product[m]);
    }
  }
  return axes;
}

}  // namespace durnix
