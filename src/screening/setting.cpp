// Results in the input's own axes and ideal conventional cells.
#include "screening/setting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "screening/screening.h"

namespace durnix::screening {
namespace {

// A signed permutation: its axis i is sign[i] times input axis axis[i].
struct SignedPermutation {
  std::array<int, 3> axis{0, 1, 2};
  std::array<int, 3> sign{1, 1, 1};

  Mat3 matrix() const {
    Mat3 m;
    for (int i = 0; i < 3; ++i) m(i, at(axis, i)) = at(sign, i);
    return m;
  }
  int minusSigns() const { return static_cast<int>(std::count(sign.begin(), sign.end(), -1)); }
  // 1 + 2 cos(rotation angle): the larger, the smaller the rotation.
  int trace() const {
    int t = 0;
    for (int i = 0; i < 3; ++i) t += at(axis, i) == i ? at(sign, i) : 0;
    return t;
  }
  static int at(const std::array<int, 3>& values, int i) { return values[static_cast<size_t>(i)]; }
};

// The 24 signed permutations of determinant +1, the identity first, then by the number of
// axes reversed and the size of the rotation.
const std::vector<SignedPermutation>& candidates() {
  static const std::vector<SignedPermutation> all = [] {
    std::vector<SignedPermutation> out;
    std::array<int, 3> axis{0, 1, 2};
    do {
      // The parity of the permutation: its number of inversions.
      const int inversions = (axis[0] > axis[1]) + (axis[0] > axis[2]) + (axis[1] > axis[2]);
      for (int bits = 0; bits < 8; ++bits) {
        SignedPermutation p{axis, {bits & 1 ? -1 : 1, bits & 2 ? -1 : 1, bits & 4 ? -1 : 1}};
        const bool even = (inversions + p.minusSigns()) % 2 == 0;
        if (even) out.push_back(p);
      }
    } while (std::next_permutation(axis.begin(), axis.end()));
    std::stable_sort(out.begin(), out.end(),
                     [](const SignedPermutation& l, const SignedPermutation& r) {
                       if (l.minusSigns() != r.minusSigns()) return l.minusSigns() < r.minusSigns();
                       return l.trace() > r.trace();
                     });
    return out;
  }();
  return all;
}

// A centring translation in sixths of the axes (halves are 3, thirds 2 and 4).
using Translation = std::array<int, 3>;
using Translations = std::vector<Translation>;

Translations translationsIn(Centring centring) {
  switch (centring) {
    case Centring::A:
      return {{0, 3, 3}};
    case Centring::B:
      return {{3, 0, 3}};
    case Centring::C:
      return {{3, 3, 0}};
    case Centring::I:
      return {{3, 3, 3}};
    case Centring::F:
      return {{0, 3, 3}, {3, 0, 3}, {3, 3, 0}};
    case Centring::R:  // obverse
      return {{2, 4, 4}, {4, 2, 2}};
    case Centring::P:
    case Centring::X:
      break;
  }
  return {};
}

// The translations of each centring, sorted (built once: the candidates compare them often).
const Translations& translationsOf(Centring centring) {
  static const std::array<Translations, 9> table = [] {
    std::array<Translations, 9> out;
    for (int c = 1; c <= 8; ++c) {
      out[static_cast<size_t>(c)] = translationsIn(static_cast<Centring>(c));
      std::sort(out[static_cast<size_t>(c)].begin(), out[static_cast<size_t>(c)].end());
    }
    return out;
  }();
  return table[static_cast<size_t>(centring)];
}

int latticePoints(Centring centring) {
  return static_cast<int>(translationsOf(centring).size()) + 1;
}

// The centring of the input's translations in the axes of `p` (fractional coordinates of a
// signed permutation transform as x'_i = sign_i x_axis(i)); none when they form no centring
// of the program's (R reverse).
std::optional<Centring> centringIn(const SignedPermutation& p, Centring centring) {
  Translations moved;
  moved.reserve(3);
  for (const Translation& t : translationsOf(centring)) {
    Translation m{};
    for (int i = 0; i < 3; ++i) {
      const int v =
          SignedPermutation::at(p.sign, i) * t[static_cast<size_t>(p.axis[static_cast<size_t>(i)])];
      m[static_cast<size_t>(i)] = ((v % 6) + 6) % 6;
    }
    moved.push_back(m);
  }
  std::sort(moved.begin(), moved.end());
  for (Centring c : {Centring::P, Centring::A, Centring::B, Centring::C, Centring::I, Centring::F,
                     Centring::R}) {
    if (translationsOf(c) == moved) return c;
  }
  return std::nullopt;
}

// Whether a centring is conventional for a system (for monoclinic with its unique axis).
bool conventionalCentring(CrystalSystem system, Centring centring, int uniqueAxis) {
  using enum Centring;
  switch (system) {
    case CrystalSystem::triclinic:
    case CrystalSystem::hexagonal:
      return centring == P;
    case CrystalSystem::monoclinic:
      return centring == P || centring == A || centring == I ||
             centring == (uniqueAxis == 1 ? C : B);
    case CrystalSystem::orthorhombic:
      return centring != R && centring != X;
    case CrystalSystem::tetragonal:
      return centring == P || centring == I;
    case CrystalSystem::trigonal:
      return centring == R;
    case CrystalSystem::cubic:
      return centring == P || centring == I || centring == F;
  }
  return false;
}

// Whether row `r` of a matrix is a multiple of input axis `axis` alone.
bool alongAxis(const Mat3& m, int r, int axis) {
  for (int j = 0; j < 3; ++j) {
    if ((std::fabs(m(r, j)) > 1e-6) != (j == axis)) return false;
  }
  return true;
}

// The axis of the setting `p` that the result's row `r` runs along; -1 when none.
int settingAxisOf(const Mat3& transform, int r, const SignedPermutation& p) {
  for (int i = 0; i < 3; ++i) {
    if (alongAxis(transform, r, SignedPermutation::at(p.axis, i))) return i;
  }
  return -1;
}

// The unique axis of the setting `p` for the result (monoclinic: the axis along the result's
// b), or -1 when the axes that carry the result's symmetry are not axes of the setting.
int symmetryAxes(const ClassificationResult& result, const Mat3& transform,
                 const SignedPermutation& p) {
  switch (result.system) {
    case CrystalSystem::triclinic:
      return 1;
    case CrystalSystem::monoclinic: {
      const int unique = settingAxisOf(transform, 1, p);
      return unique == 1 || unique == 2 ? unique : -1;
    }
    case CrystalSystem::tetragonal:
    case CrystalSystem::trigonal:
    case CrystalSystem::hexagonal:
      return settingAxisOf(transform, 2, p) == 2 ? 1 : -1;
    case CrystalSystem::orthorhombic:
    case CrystalSystem::cubic:
      for (int r = 0; r < 3; ++r) {
        if (settingAxisOf(transform, r, p) < 0) return -1;
      }
      return 1;
  }
  return -1;
}

// The direct and reciprocal rows of the two-fold axes of each holohedry in its conventional
// cell (hexagonal and trigonal on hexagonal axes: a direct row [u v 0] lies along the
// reciprocal row of G [u v 0]).
struct AxisRows {
  Vec3 direct, reciprocal;
};
constexpr AxisRows kA{{1, 0, 0}, {1, 0, 0}}, kB{{0, 1, 0}, {0, 1, 0}}, kC{{0, 0, 1}, {0, 0, 1}};

std::vector<AxisRows> twoFoldAxes(CrystalSystem system, int uniqueAxis) {
  switch (system) {
    case CrystalSystem::triclinic:
      return {};
    case CrystalSystem::monoclinic:
      return {uniqueAxis == 2 ? kC : kB};
    case CrystalSystem::orthorhombic:
      return {kA, kB, kC};
    case CrystalSystem::tetragonal:
      return {kA, kB, kC, {{1, 1, 0}, {1, 1, 0}}, {{1, -1, 0}, {1, -1, 0}}};
    case CrystalSystem::trigonal:  // -3m on hexagonal axes: along a, b and a + b
      return {{{1, 0, 0}, {2, -1, 0}}, {{0, 1, 0}, {-1, 2, 0}}, {{1, 1, 0}, {1, 1, 0}}};
    case CrystalSystem::hexagonal:
      return {kC,
              {{1, 0, 0}, {2, -1, 0}},
              {{0, 1, 0}, {-1, 2, 0}},
              {{1, 1, 0}, {1, 1, 0}},
              {{1, -1, 0}, {1, -1, 0}},
              {{1, 2, 0}, {0, 1, 0}},
              {{2, 1, 0}, {1, 0, 0}}};
    case CrystalSystem::cubic:
      return {kA,
              kB,
              kC,
              {{1, 1, 0}, {1, 1, 0}},
              {{1, -1, 0}, {1, -1, 0}},
              {{1, 0, 1}, {1, 0, 1}},
              {{1, 0, -1}, {1, 0, -1}},
              {{0, 1, 1}, {0, 1, 1}},
              {{0, 1, -1}, {0, 1, -1}}};
  }
  return {};
}

// The angle (degrees) between direct row u and reciprocal row h: cos = |u.h| / (|t| |r|) with
// |t|^2 = u G u and |r|^2 = h G^-1 h, as the axis search measures it.
double deviation(const Mat3& g, const Mat3& gInverse, const AxisRows& rows) {
  const Vec3 gu = timesColumn(g, rows.direct), gh = timesColumn(gInverse, rows.reciprocal);
  const double cosine = std::fabs(dot(rows.direct, rows.reciprocal)) /
                        std::sqrt(dot(rows.direct, gu) * dot(rows.reciprocal, gh));
  return std::acos(std::min(1.0, cosine)) / kDegree;
}

// The signed permutation a matrix is, if it is one.
std::optional<SignedPermutation> signedPermutationOf(const Mat3& m) {
  SignedPermutation p;
  std::array<bool, 3> used{};
  for (int i = 0; i < 3; ++i) {
    int found = -1;
    for (int j = 0; j < 3; ++j) {
      if (m(i, j) == 0) continue;
      if (std::fabs(m(i, j)) != 1 || found >= 0) return std::nullopt;
      found = j;
    }
    if (found < 0 || used[static_cast<size_t>(found)]) return std::nullopt;
    used[static_cast<size_t>(found)] = true;
    p.axis[static_cast<size_t>(i)] = found;
    p.sign[static_cast<size_t>(i)] = m(i, found) > 0 ? 1 : -1;
  }
  return p;
}

// The input relabelled: edges taken over, each angle that of the input axes it lies between,
// its supplement where one of its two axes is reversed.
Cell relabelled(const Cell& input, const SignedPermutation& p) {
  Cell out{};
  for (size_t i = 0; i < 3; ++i) {
    out[i] = input[static_cast<size_t>(p.axis[i])];
    const size_t j = (i + 1) % 3, k = (i + 2) % 3;  // the angle at axis i lies between j and k
    const double angle = input[3 + static_cast<size_t>(p.axis[i])];
    out[3 + i] = p.sign[j] * p.sign[k] > 0 ? angle : 180.0 - angle;
  }
  return out;
}

double mean(double x, double y) { return x == y ? x : (x + y) / 2; }

}  // namespace

double largestDeviation(const Cell& cell, CrystalSystem system, int uniqueAxis) {
  const Mat3 g = metricOf(cell);
  const Mat3 gInverse = inverse(g);
  double largest = 0;
  for (const AxisRows& rows : twoFoldAxes(system, uniqueAxis)) {
    largest = std::max(largest, deviation(g, gInverse, rows));
  }
  return largest;
}

std::optional<InputSetting> inputSetting(const Cell& input, Centring centring,
                                         const ClassificationResult& result, double criterion) {
  if (centring == Centring::X) return std::nullopt;
  const Mat3 transform = fromCore(result.transform);
  // The result's cell holds as many lattice points as the input's times the volume ratio.
  const double points = std::fabs(determinant(transform)) * latticePoints(centring);
  if (std::fabs(points - latticePoints(result.centring)) > 1e-6) return std::nullopt;
  const std::string lattice = settingFreeLattice(result.system, result.centring);
  std::optional<InputSetting> best;
  int bestRank = 0;
  for (const SignedPermutation& p : candidates()) {
    if (result.system == CrystalSystem::triclinic && p.trace() != 3) break;
    // The candidates' rank: the order of the list, unique axis c after b at the same place.
    const int rank = 8 * p.minusSigns() - 2 * p.trace();
    if (best && rank >= bestRank) break;
    const int unique = symmetryAxes(result, transform, p);
    if (unique < 0) continue;
    const std::optional<Centring> moved = centringIn(p, centring);
    if (!moved || !conventionalCentring(result.system, *moved, unique) ||
        settingFreeLattice(result.system, *moved) != lattice) {
      continue;
    }
    const Cell cell = relabelled(input, p);
    if (!(largestDeviation(cell, result.system, unique) <= criterion)) continue;
    const int candidateRank = rank + (result.system == CrystalSystem::monoclinic && unique == 2);
    if (best && candidateRank >= bestRank) continue;
    best = InputSetting{p.matrix(), *moved, cell, unique};
    bestRank = candidateRank;
  }
  return best;
}

Cell cellThrough(const Cell& input, const Mat3& transform) {
  if (const std::optional<SignedPermutation> p = signedPermutationOf(transform)) {
    return relabelled(input, *p);
  }
  return cellOf(transformMetric(transform, metricOf(input)));
}

Cell idealCell(CrystalSystem system, const Cell& cell, int uniqueAxis) {
  Cell ideal = cell;
  switch (system) {
    case CrystalSystem::triclinic:
      return ideal;
    case CrystalSystem::monoclinic:
      for (size_t k = 3; k < 6; ++k) {
        if (k != 3 + static_cast<size_t>(uniqueAxis)) ideal[k] = 90;
      }
      return ideal;
    case CrystalSystem::orthorhombic:
      break;
    case CrystalSystem::tetragonal:
      ideal[0] = ideal[1] = mean(cell[0], cell[1]);
      break;
    case CrystalSystem::trigonal:
    case CrystalSystem::hexagonal:
      ideal[0] = ideal[1] = mean(cell[0], cell[1]);
      ideal[3] = ideal[4] = 90;
      ideal[5] = 120;
      return ideal;
    case CrystalSystem::cubic:
      ideal[0] = ideal[1] = ideal[2] =
          cell[0] == cell[1] && cell[1] == cell[2] ? cell[0] : (cell[0] + cell[1] + cell[2]) / 3;
      break;
  }
  ideal[3] = ideal[4] = ideal[5] = 90;
  return ideal;
}

ClassificationResult inputSettingResult(const ClassificationResult& standard,
                                        const InputSetting& setting) {
  ClassificationResult twin{};
  twin.system = standard.system;
  twin.centring = setting.centring;
  const Cell& c = setting.cell;
  twin.cell = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
               static_cast<float>(c[3]), static_cast<float>(c[4]), static_cast<float>(c[5])};
  twin.volume = static_cast<float>(volumeOf(c));
  twin.transform = toCore(setting.matrix);
  twin.inverse = toCore(transpose(setting.matrix));  // a signed permutation is orthogonal
  twin.figureOfMerit = standard.figureOfMerit;
  twin.verdict = standard.verdict;
  twin.axisMatrix = standard.axisMatrix;
  twin.axisUnitVectors = standard.axisUnitVectors;
  return twin;
}

ResultSettings resultSettings(const Cell& input, Centring centring,
                              const ClassificationResult& result, double criterion) {
  ResultSettings out;
  out.ideal = idealCell(result.system, cellThrough(input, fromCore(result.transform)));
  out.input = inputSetting(input, centring, result, criterion);
  if (out.input) out.inputIdeal = idealCell(result.system, out.input->cell, out.input->uniqueAxis);
  return out;
}

}  // namespace durnix::screening
