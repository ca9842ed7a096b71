// The reduced cell checked against an independent Niggli reduction (spglib) on random cells.
//
// Our reduction quantises the metric of the primitive cell to 0.01 A^2 (0.005 A^2 for the
// off-diagonal terms) and then reduces exactly, so its result is the Niggli form of the
// quantised metric. The quantisation error of each start element is carried into the reduced
// basis by the whole-number reduction matrix R, which bounds the difference from spglib's
// Niggli form of the unquantised lattice. Where the exact form lies closer to a boundary of
// the reduced-cell conditions than that bound allows, the two may legitimately choose
// different forms: such cells are excluded by the rule `nearReducedCellBoundary`.
#include <gtest/gtest.h>
#include <spglib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <random>
#include <vector>

#include "geometry/cell_geometry.h"
#include "geometry/reduction.h"
#include "geometry/transform.h"
#include "geometry_fixture.h"
#include "lattice_math.h"
#include "tables/matrix_table.h"

namespace durnix {
namespace {

using testing::Mat3;

// The Niggli parameters in A^2: A = a.a, B = b.b, C = c.c, xi = 2 b.c, eta = 2 a.c,
// zeta = 2 a.b.
struct NiggliForm {
  double A, B, C, xi, eta, zeta;
};

NiggliForm niggliForm(const Mat3& g) {
  return {g[0][0], g[1][1], g[2][2], 2 * g[1][2], 2 * g[0][2], 2 * g[0][1]};
}

// The exclusion rule. `f` is a reduced form and `e` bounds the error of each of its six
// parameters. The form lies near a boundary of the reduced-cell conditions when one of the
// conditions holds with a margin no larger than the errors of the parameters it involves:
// A <= B and B <= C (the ties of steps 1 and 2), the common sign of xi, eta, zeta (steps 3
// and 4), |xi| <= B, |eta| <= A, |zeta| <= A (steps 5 to 7) and A + B + xi + eta + zeta >= 0
// (step 8). Away from every boundary a perturbation within `e` leaves each condition strict,
// so the perturbed metric has the same reduced basis.
bool nearReducedCellBoundary(const NiggliForm& f, const NiggliForm& e) {
  return f.B - f.A <= e.A + e.B || f.C - f.B <= e.B + e.C || std::fabs(f.xi) <= e.xi ||
         std::fabs(f.eta) <= e.eta || std::fabs(f.zeta) <= e.zeta ||
         f.B - std::fabs(f.xi) <= e.B + e.xi || f.A - std::fabs(f.eta) <= e.A + e.eta ||
         f.A - std::fabs(f.zeta) <= e.A + e.zeta ||
         f.A + f.B + f.xi + f.eta + f.zeta <= e.A + e.B + e.xi + e.eta + e.zeta;
}

// The Niggli conditions, tested exactly (for whole numbers in units of 0.01 A^2).
bool satisfiesNiggliConditions(const NiggliForm& f) {
  const bool typeI = f.xi > 0 && f.eta > 0 && f.zeta > 0;
  const bool typeII = f.xi <= 0 && f.eta <= 0 && f.zeta <= 0;
  const double sum = f.A + f.B + f.xi + f.eta + f.zeta;
  return f.A <= f.B && f.B <= f.C && (typeI || typeII) && std::fabs(f.xi) <= f.B &&
         std::fabs(f.eta) <= f.A && std::fabs(f.zeta) <= f.A && sum >= 0 &&
         (f.A != f.B || std::fabs(f.xi) <= std::fabs(f.eta)) &&
         (f.B != f.C || std::fabs(f.eta) <= std::fabs(f.zeta)) &&
         (f.xi != f.B || f.zeta <= 2 * f.eta) && (f.eta != f.A || f.zeta <= 2 * f.xi) &&
         (f.zeta != f.A || f.eta <= 2 * f.xi) && (f.xi != -f.B || f.zeta == 0) &&
         (f.eta != -f.A || f.zeta == 0) && (f.zeta != -f.A || f.eta == 0) &&
         (sum != 0 || 2 * (f.A + f.eta) + f.zeta <= 0);
}

TEST(NearReducedCellBoundary, MarginsOfTheReducedCellConditions) {
  const NiggliForm e{0.01, 0.01, 0.01, 0.01, 0.01, 0.01};
  struct Case {
    const char* name;
    NiggliForm form;
    NiggliForm errors;
    bool near;
  } cases[] = {
      {"generic all-acute cell", {25, 36, 49, 10, 8, 6}, e, false},
      {"the same with errors as large as zeta", {25, 36, 49, 10, 8, 6}, {1, 1, 1, 1, 1, 6}, true},
      {"A below B by the two errors", {25, 25.02, 49, 10, 8, 6}, e, true},
      {"A below B by more", {25, 25.03, 49, 10, 8, 6}, e, false},
      {"B below C by the two errors", {25, 36, 36.015, 10, 8, 6}, e, true},
      {"B below C, errors of B and C only",
       {25, 36, 36.015, 10, 8, 6},
       {1, 0.005, 0.005, 1, 1, 1},
       false},
      {"xi near zero, all-obtuse", {25, 36, 49, -0.01, -8, -6}, e, true},
      {"eta near zero, all-acute", {25, 36, 49, 10, 0.005, 6}, e, true},
      {"zeta exactly zero", {25, 36, 49, -10, -8, 0}, e, true},
      {"|xi| just below B", {25, 36, 49, 35.985, 8, 6}, e, true},
      {"|xi| below B by more", {25, 36, 49, -35.97, -8, -6}, e, false},
      {"|eta| just below A", {25, 36, 49, -10, -24.99, -6}, e, true},
      {"|zeta| just below A", {25, 36, 49, 10, 8, 24.985}, e, true},
      {"step-8 sum within five errors", {25, 36, 49, -30, -20, -10.96}, e, true},
      {"step-8 sum clear of zero", {25, 36, 49, -30, -20, -10.9}, e, false},
      {"cubic I reduced form", {75, 75, 75, -50, -50, -50}, e, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nearReducedCellBoundary(c.form, c.errors), c.near);
  }
}

TEST(SatisfiesNiggliConditions, ReducedAndUnreducedForms) {
  struct Case {
    const char* name;
    NiggliForm form;
    bool reduced;
  } cases[] = {
      {"cubic I", {7500, 7500, 7500, -5000, -5000, -5000}, true},
      {"cubic F", {5000, 5000, 5000, 5000, 5000, 5000}, true},
      {"mixed signs", {7500, 7500, 7500, -5000, -5000, 5000}, false},
      {"A > B", {7600, 7500, 7500, -5000, -5000, -5000}, false},
      {"|xi| > B", {2500, 3600, 4900, 3700, 800, 600}, false},
      {"tie A = B needs |xi| <= |eta|", {2500, 2500, 4900, 900, 800, 600}, false},
      {"xi = B needs zeta <= 2 eta", {2500, 3600, 4900, 3600, 200, 600}, false},
      {"xi = -B needs zeta = 0", {2500, 3600, 4900, -3600, -200, -600}, false},
      {"step-8 sum zero with 2(A + eta) + zeta > 0",
       {2500, 3600, 4900, -3000, -1000, -2100},
       false},
      {"C-centred reduced", {5000, 5000, 10000, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(satisfiesNiggliConditions(c.form), c.reduced);
  }
}

// A fixed-seed source of uniform reals, the same on every standard library.
class UniformSource {
 public:
  explicit UniformSource(uint64_t seed) : engine_(seed) {}
  double operator()(double low, double high) {
    const double unit = static_cast<double>(engine_() >> 11) * 0x1.0p-53;
    return low + (high - low) * unit;
  }
  int integer(int low, int high) {
    return low + static_cast<int>(engine_() % static_cast<uint64_t>(high - low + 1));
  }

 private:
  std::mt19937_64 engine_;
};

struct CellCase {
  CellParameters cell;
  int latticeIndex;
};

double cosineProductTerm(double alpha, double beta, double gamma) {
  constexpr double r = std::numbers::pi / 180;
  const double ca = std::cos(alpha * r), cb = std::cos(beta * r), cg = std::cos(gamma * r);
  return 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
}

// Edges 3..15 A, angles 55..125 degrees, well clear of a flat cell.
CellParameters randomCell(UniformSource& uniform) {
  while (true) {
    const double alpha = uniform(55, 125), beta = uniform(55, 125), gamma = uniform(55, 125);
    if (cosineProductTerm(alpha, beta, gamma) < 0.05) continue;
    return testing::cellOf(uniform(3, 15), uniform(3, 15), uniform(3, 15), alpha, beta, gamma);
  }
}

// A random cell seen through two random shears b_i += k b_j (k = +-1, +-2): a primitive
// input that the reduction has to undo, with edges up to 30 A.
CellParameters skewedCell(UniformSource& uniform) {
  while (true) {
    const CellParameters base = randomCell(uniform);
    Mat3 rows = testing::basisFromCell(base.a, base.b, base.c, base.alpha, base.beta, base.gamma);
    for (int n = 0; n < 2; ++n) {
      const size_t i = static_cast<size_t>(uniform.integer(0, 2));
      const size_t j = (i + static_cast<size_t>(uniform.integer(1, 2))) % 3;
      int k = uniform.integer(-2, 1);
      if (k >= 0) ++k;
      for (size_t x = 0; x < 3; ++x) rows[i][x] += k * rows[j][x];
    }
    const Mat3 g = testing::metricOfBasis(rows);
    const double a = std::sqrt(g[0][0]), b = std::sqrt(g[1][1]), c = std::sqrt(g[2][2]);
    if (std::max({a, b, c}) > 30) continue;
    constexpr double d = 180 / std::numbers::pi;
    const double alpha = std::acos(g[1][2] / (b * c)) * d;
    const double beta = std::acos(g[0][2] / (a * c)) * d;
    const double gamma = std::acos(g[0][1] / (a * b)) * d;
    if (cosineProductTerm(alpha, beta, gamma) < 1e-3) continue;
    return testing::cellOf(a, b, c, alpha, beta, gamma);
  }
}

std::vector<CellCase> randomCases() {
  UniformSource uniform(20240611);
  std::vector<CellCase> cases;
  for (int n = 0; n < 4000; ++n) cases.push_back({randomCell(uniform), 1});
  for (int n = 0; n < 4000; ++n) cases.push_back({skewedCell(uniform), 1});
  for (int lattice = 2; lattice <= 7; ++lattice) {
    for (int n = 0; n < 700; ++n) cases.push_back({randomCell(uniform), lattice});
  }
  return cases;
}

TEST(SpglibCheck, ReducedMetricAgreesWithNiggliReduction) {
  const std::vector<CellCase> cases = randomCases();
  int checked = 0, excluded = 0, failures = 0;

  for (size_t n = 0; n < cases.size() && failures < 10; ++n) {
    const CellCase& c = cases[n];
    SCOPED_TRACE(::testing::Message() << "cell " << n << ": " << c.cell.a << " " << c.cell.b << " "
                                      << c.cell.c << " " << c.cell.alpha << " " << c.cell.beta
                                      << " " << c.cell.gamma << " lattice " << c.latticeIndex);
    const int failuresBefore =
        ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();

    // Our path.
    ASSERT_GT(cellVolume(c.cell), 0);
    const TransformMatrix startTransform =
        startMatrix(static_cast<Centring>(c.latticeIndex), kIdentityMatrix, Matrix3::identity());
    const MetricTensor startTensor = transformMetric(metricOf(c.cell), startTransform);
    const Mat3 startMetric = testing::toMat3(startTensor);
    ReductionGuard guard;
    const Reduced reducedMetric = reduce(startTensor, startTransform, guard, nullptr);
    const Mat3 ours = testing::toMat3(reducedMetric.metric);
    const CellParameters reduced = cellOf(reducedMetric.metric);

    // Every reduced form satisfies the Niggli conditions exactly, in units of 0.01 A^2.
    const NiggliForm units{std::nearbyint(100 * ours[0][0]), std::nearbyint(100 * ours[1][1]),
                           std::nearbyint(100 * ours[2][2]), std::nearbyint(200 * ours[1][2]),
                           std::nearbyint(200 * ours[0][2]), std::nearbyint(200 * ours[0][1])};
    EXPECT_TRUE(satisfiesNiggliConditions(units));

    // spglib on the same primitive lattice, built here from the cell parameters.
    const Mat3 input = testing::basisFromCell(c.cell.a, c.cell.b, c.cell.c, c.cell.alpha,
                                              c.cell.beta, c.cell.gamma);
    const Mat3 start = testing::toMat3(storedMatrix(kCentringBase + c.latticeIndex));
    const Mat3 primitive = testing::multiply(start, input);
    double lattice[3][3];
    for (size_t i = 0; i < 3; ++i) {
      for (size_t j = 0; j < 3; ++j) lattice[i][j] = primitive[j][i];  // columns are vectors
    }
    ASSERT_NE(spg_niggli_reduce(lattice, 1e-5), 0);
    Mat3 niggliRows{};
    for (size_t i = 0; i < 3; ++i) {
      for (size_t j = 0; j < 3; ++j) niggliRows[j][i] = lattice[i][j];
    }
    const Mat3 theirs = testing::metricOfBasis(niggliRows);

    // spglib's reduction matrix, rows of the reduced basis in terms of the primitive one.
    const Mat3 r = testing::multiply(niggliRows, testing::inverse(primitive));
    Mat3 absR{};
    for (size_t i = 0; i < 3; ++i) {
      for (size_t k = 0; k < 3; ++k) {
        ASSERT_NEAR(r[i][k], std::nearbyint(r[i][k]), 1e-6);
        absR[i][k] = std::fabs(std::nearbyint(r[i][k]));
      }
    }

    // Error bound of each reduced element: the quantisation of the start metric (half a unit
    // of 0.01 A^2 on the diagonal, of 0.005 A^2 off it) plus single-precision rounding,
    // carried through |R|.
    const double startScale = std::max({startMetric[0][0], startMetric[1][1], startMetric[2][2]});
    Mat3 startError{};
    for (size_t k = 0; k < 3; ++k) {
      for (size_t l = 0; l < 3; ++l)
        startError[k][l] = (k == l ? 0.005 : 0.0025) + 1e-6 * startScale;
    }
    const Mat3 bound =
        testing::multiply(testing::multiply(absR, startError), testing::transpose(absR));
    const double reducedScale = std::max({theirs[0][0], theirs[1][1], theirs[2][2]});
    NiggliForm errors = niggliForm(bound);
    for (double* e : {&errors.A, &errors.B, &errors.C, &errors.xi, &errors.eta, &errors.zeta}) {
      *e += 1e-4;  // spglib's own tolerance and rounding
    }
    if (nearReducedCellBoundary(niggliForm(theirs), errors)) {
      ++excluded;
      continue;
    }
    ++checked;

    for (size_t i = 0; i < 3; ++i) {
      for (size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(ours[i][j], theirs[i][j], bound[i][j] + 1e-6 * reducedScale) << i << j;
      }
    }
    // The reduced cell parameters of the same metric.
    EXPECT_NEAR(reduced.a, std::sqrt(theirs[0][0]), bound[0][0] / (2 * reduced.a) + 1e-5);
    EXPECT_NEAR(reduced.b, std::sqrt(theirs[1][1]), bound[1][1] / (2 * reduced.b) + 1e-5);
    EXPECT_NEAR(reduced.c, std::sqrt(theirs[2][2]), bound[2][2] / (2 * reduced.c) + 1e-5);

    // det(cellTransform) is the ratio of the reduced to the input volume, to within the
    // volume change of the quantisation: |dV / V| <= 1/2 sum |G^-1(k,l)| bound(k,l).
    const double inputVolume = testing::determinant(input);
    const double reducedVolume = std::sqrt(testing::determinant(ours));
    const Mat3 inverseMetric = testing::inverse(ours);
    double relative = 1e-6;
    for (size_t k = 0; k < 3; ++k) {
      for (size_t l = 0; l < 3; ++l) {
        relative += 0.5 * std::fabs(inverseMetric[k][l]) * (bound[k][l] + 1e-6 * reducedScale);
      }
    }
    const double ratio = reducedVolume / inputVolume;
    EXPECT_NEAR(testing::determinant(testing::toMat3(reducedMetric.transform)), ratio,
                relative * ratio);

    if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() >
        failuresBefore) {
      ++failures;
    }
  }
  std::cout << "spglib check: " << cases.size() << " cells, " << checked << " compared, "
            << excluded << " excluded near a boundary\n";
  RecordProperty("cells", static_cast<int>(cases.size()));
  RecordProperty("compared", checked);
  RecordProperty("excluded", excluded);
  EXPECT_EQ(failures, 0);
  EXPECT_GE(checked, 10000);
  EXPECT_LE(excluded, static_cast<int>(cases.size()) / 20);  // the rule must not swallow the check
}

}  // namespace
}  // namespace durnix
