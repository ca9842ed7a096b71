// The two-fold axis search: direct and reciprocal lattice rows that coincide.
#include "symmetry/axis_search.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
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

// The indices of rows 1..37 as reals, one array for each.
struct RowIndices {
  std::array<double, kRowCount + 1> u, v, w;  // slot 0 is not used
};

RowIndices indicesOf(const LatticeRowList& rows) {
  RowIndices index;
  for (size_t p = 1; p <= kRowCount; ++p) {
    index.u[p] = rows[p][0];
    index.v[p] = rows[p][1];
    index.w[p] = rows[p][2];
  }
  return index;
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

// The search of rows in an order other than the table's (a listing's, sorted by length): the
// same pairs in the same order as searchAxes takes them, the index products formed as they
// are needed.
DURNIX_HOT AxisSet searchAxesInOrder(const LatticeRows& rows, const Frame& frame, float tan2) {
  AxisSet axes;
  const Matrix3& f = frame.frac;
  // The direct rows' squared lengths, as latticeRowsOf sums them.
  std::array<double, kRowCount + 1> directLength2;
  double shortest2 = std::numeric_limits<double>::infinity();
  bool lengthsAreNumbers = true;
  for (size_t q = 1; q <= kRowCount; ++q) {
    const auto& g = rows.geometry[q];
    directLength2[q] = static_cast<double>(g[1]) + g[2] + g[3];
    if (std::isnan(directLength2[q])) lengthsAreNumbers = false;
    if (directLength2[q] < shortest2) shortest2 = directLength2[q];
  }
  // Rows in order of increasing length: the direct rows of a reciprocal row can stop at the
  // first one too long for it.
  bool sortedByLength = lengthsAreNumbers;
  for (size_t q = 1; sortedByLength && q < kRowCount; ++q) {
    sortedByLength = rows.length[q] <= rows.length[q + 1];
  }
  const double limit = tan2;
  for (size_t p = 1; p <= kRowCount; ++p) {
    const LatticeRow& reciprocal = rows.rows[p];
    const double h = reciprocal[0], k = reciprocal[1], l = reciprocal[2];
    const double rx = h * f(1, 1) + k * f(2, 1) + l * f(3, 1);
    const double ry = k * f(2, 2) + l * f(3, 2);
    const double rz = l * f(3, 3);
    // The quick rejection of searchAxes; the bound of N = 2 is four times that of N = 1.
    const double reciprocalLength2 = rx * rx + ry * ry + rz * rz;
    const std::array<double, 3> longest = {0, (1.0 + limit) / (1.0 - 1e-3) / reciprocalLength2,
                                           4.0 * (1.0 + limit) / (1.0 - 1e-3) / reciprocalLength2};
    if (lengthsAreNumbers && longest[2] < shortest2) continue;
    const double qa = ry * ry + rz * rz;
    const double qb = rx * rx + rz * rz;
    const double qc = rx * rx + ry * ry;
    const double qd = -2.0 * rx * ry;
    const double qe = -2.0 * rx * rz;
    const double qf = -2.0 * ry * rz;
    // Sorted by length, the direct rows end at the first whose stored length exceeds a
    // single-precision L with L^2 >= the bound of N = 2: its squared length (whose root
    // rounds to that length) exceeds L^2, and so do those of all that follow.
    float stopLength = std::numeric_limits<float>::infinity();
    if (sortedByLength && std::isfinite(longest[2])) {
      stopLength = stored(std::sqrt(longest[2] > 0 ? longest[2] : 0.0));
      while (static_cast<double>(stopLength) * stopLength < longest[2]) {
        stopLength = std::nextafter(stopLength, std::numeric_limits<float>::infinity());
      }
    }
    for (size_t q = 1; q <= kRowCount; ++q) {
      if (rows.length[q] > stopLength) break;
      if (directLength2[q] > longest[2]) continue;
      const LatticeRow& direct = rows.rows[q];
      const int n = std::abs(direct[0] * reciprocal[0] + direct[1] * reciprocal[1] +
                             direct[2] * reciprocal[2]);
      if (n != 1 && n != 2) continue;
      if (directLength2[q] > longest[static_cast<size_t>(n)]) continue;
      const auto& g = rows.geometry[q];
      double pairTan2 = qa * g[1] + qb * g[2] + qc * g[3] + qd * g[4] + qe * g[5] + qf * g[6];
      if (n == 2) pairTan2 /= 4.0;
      if (pairTan2 > limit) continue;
      acceptAxis(axes, rows, q, reciprocal, n, pairTan2);
    }
  }
  return axes;
}

}  // namespace

float criterionTan2(float criterion) {
  auto tan2Of = [](float degrees) {
    const float tangent = stored(std::tan(kDegToRad * static_cast<double>(degrees)));
    return stored(static_cast<double>(tangent) * tangent);
  };
  // The usual criterion's value is worked out once.
  static const float kUsual = tan2Of(1.0f);
  return criterion == 1.0f ? kUsual : tan2Of(criterion);
}

DURNIX_HOT LatticeRows latticeRowsOf(const LatticeRowList& order, const Matrix3& ortho,
                                     bool sortByLength) {
  LatticeRows out;
  out.rows = order;
  out.geometry[0] = {};
  // The Cartesian vectors first, as cartesianOf forms them, in one pass the compiler
  // vectorises; the rows of the table have their indices as reals at hand.
  static const RowIndices kTableIndices = indicesOf(tableLatticeRows());
  RowIndices ownIndices;
  const bool tableOrder =
      std::memcmp(order.data(), tableLatticeRows().data(), sizeof(LatticeRowList)) == 0;
  if (!tableOrder) ownIndices = indicesOf(order);
  const RowIndices& index = tableOrder ? kTableIndices : ownIndices;
  const double o11 = ortho(1, 1), o21 = ortho(2, 1), o22 = ortho(2, 2), o31 = ortho(3, 1),
               o32 = ortho(3, 2), o33 = ortho(3, 3);
  std::array<float, kRowCount + 1> xs, ys, zs;
  for (size_t i = 1; i <= kRowCount; ++i) {
    const double u = index.u[i], v = index.v[i], w = index.w[i];
    xs[i] = stored(u * o11);
    ys[i] = stored(u * o21 + v * o22);
    zs[i] = stored(u * o31 + v * o32 + w * o33);
  }
  for (size_t i = 1; i <= kRowCount; ++i) {
    const double x = xs[i], y = ys[i], z = zs[i];
    auto& g = out.geometry[i];
    g[0] = 0;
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
  // Lengths that are all numbers: a stable insertion sort of the row numbers, then the rows
  // moved once, which is the order the passes of exchanges below give.
  bool numbers = true;
  for (size_t i = 1; i <= kRowCount; ++i) numbers = numbers && !std::isnan(out.length[i]);
  if (numbers) {
    std::array<uint8_t, kRowCount + 1> byLength;
    for (size_t i = 1; i <= kRowCount; ++i) {
      const float length = out.length[i];
      size_t j = i;
      for (; j > 1 && length < out.length[byLength[j - 1]]; --j) byLength[j] = byLength[j - 1];
      byLength[j] = static_cast<uint8_t>(i);
    }
    const LatticeRows unsorted = out;
    for (size_t i = 1; i <= kRowCount; ++i) {
      out.rows[i] = unsorted.rows[byLength[i]];
      out.geometry[i] = unsorted.geometry[byLength[i]];
      out.length[i] = unsorted.length[byLength[i]];
    }
    return out;
  }
  // NaN lengths compare false both ways: passes of adjacent exchanges, as they leave them.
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

namespace {

// The search of rows in the table's order.
DURNIX_HOT AxisSet searchAxesInTableOrder(const LatticeRows& rows, const Frame& frame, float tan2) {
  AxisSet axes;
  const Matrix3& f = frame.frac;
  // The pairs with index product 1 or 2 of the table's row order, and the rows' indices as
  // reals, read once and shared.
  static const RowPairs kTablePairs = pairsOf(tableLatticeRows());
  static const RowIndices kIndices = indicesOf(tableLatticeRows());
  const RowPairs& pairs = kTablePairs;
  // The direct rows' squared lengths, as latticeRowsOf sums them.
  std::array<double, kRowCount + 1> directLength2;
  // The shortest direct row, for a quick rejection of all pairs of a reciprocal row at once;
  // a NaN length (which rejects nothing) disables it.
  double shortest2 = std::numeric_limits<double>::infinity();
  bool lengthsAreNumbers = true;
  for (size_t q = 1; q <= kRowCount; ++q) {
    const auto& g = rows.geometry[q];
    directLength2[q] = static_cast<double>(g[1]) + g[2] + g[3];
    if (std::isnan(directLength2[q])) lengthsAreNumbers = false;
    if (directLength2[q] < shortest2) shortest2 = directLength2[q];
  }
  const double limit = tan2;
  // A quick rejection first: by Lagrange's identity |t x r|^2 = |t|^2 |r|^2 - (t . r)^2,
  // and t . r = N, so the pair is within the criterion when |t|^2 |r|^2 <= N^2 (1 + tan^2).
  // The values in hand (single-precision row products, a frame and its inverse held in
  // single precision, rows of a reduced cell) keep the identity within about 1e-6 of
  // |t|^2 |r|^2 of the quadratic form below; a pair whose |t|^2 exceeds the bound by the
  // factor 1 / (1 - 1e-3) cannot pass the form. A NaN or infinite bound rejects nothing:
  // such pairs go on to the form. The bounds of all reciprocal rows r = h a* + k b* + l c*
  // (the rows of F being a*, b*, c*) are formed in one pass over the rows.
  const double bound1 = (1.0 + limit) / (1.0 - 1e-3), bound2 = 4.0 * (1.0 + limit) / (1.0 - 1e-3);
  std::array<double, kRowCount + 1> longest1, longest2;
  for (size_t p = 1; p <= kRowCount; ++p) {
    const double h = kIndices.u[p], k = kIndices.v[p], l = kIndices.w[p];
    const double rx = h * f(1, 1) + k * f(2, 1) + l * f(3, 1);
    const double ry = k * f(2, 2) + l * f(3, 2);
    const double rz = l * f(3, 3);
    const double reciprocalLength2 = rx * rx + ry * ry + rz * rz;
    longest1[p] = bound1 / reciprocalLength2;
    longest2[p] = bound2 / reciprocalLength2;
  }
  for (size_t p = 1; p <= kRowCount; ++p) {
    // When even the shortest direct row is too long for an index product of 2, every pair of
    // this reciprocal row is rejected by the test below.
    if (lengthsAreNumbers && longest2[p] < shortest2) continue;
    const LatticeRow& reciprocal = rows.rows[p];
    const double h = kIndices.u[p], k = kIndices.v[p], l = kIndices.w[p];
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
    const std::array<double, 3> longest = {0, longest1[p], longest2[p]};
    auto tryPair = [&](size_t q, int n) {
      if (directLength2[q] > longest[static_cast<size_t>(n)]) return;
      const auto& g = rows.geometry[q];
      // Q / N^2 = tan^2 of the angle between t and r, since t . r = N.
      double pairTan2 = qa * g[1] + qb * g[2] + qc * g[3] + qd * g[4] + qe * g[5] + qf * g[6];
      if (n == 2) pairTan2 /= 4.0;
      if (pairTan2 > limit) return;
      acceptAxis(axes, rows, q, reciprocal, n, pairTan2);
    };
    if (lengthsAreNumbers && longest[1] < shortest2) {
      // Every pair of index product 1 fails the quick rejection: the others alone, in order.
      const size_t end = pairs.twoStart[p + 1];
      for (size_t m = pairs.twoStart[p]; m < end; ++m) tryPair(pairs.twoDirect[m], 2);
      continue;
    }
    const size_t end = pairs.start[p + 1];
    for (size_t m = pairs.start[p]; m < end; ++m) tryPair(pairs.direct[m], pairs.product[m]);
  }
  return axes;
}

}  // namespace

AxisSet searchAxes(const LatticeRows& rows, const Frame& frame, float tan2) {
  // The whole lists compared as bytes: rows of 16-bit integers, without padding.
  static_assert(sizeof(LatticeRowList) == 38 * 3 * sizeof(int16_t));
  const bool tableOrder =
      std::memcmp(rows.rows.data(), tableLatticeRows().data(), sizeof(LatticeRowList)) == 0;
  return tableOrder ? searchAxesInTableOrder(rows, frame, tan2)
                    : searchAxesInOrder(rows, frame, tan2);
}

}  // namespace durnix
