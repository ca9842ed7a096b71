// The Krivy-Gruber reduction in double precision, and the slack of each of its conditions.
#include "screening/reduction.h"

#include <cmath>
#include <limits>

namespace durnix::screening {
namespace {

// The reduction parameters of Krivy & Gruber: A = a.a, ..., xi = 2 b.c, eta = 2 a.c,
// zeta = 2 a.b.
struct Parameters {
  double A, B, C, xi, eta, zeta;
};

Parameters parametersOf(const Mat3& g) {
  return {g(0, 0), g(1, 1), g(2, 2), 2 * g(1, 2), 2 * g(0, 2), 2 * g(0, 1)};
}

constexpr int kStepLimit = 10000;

}  // namespace

std::optional<Reduction> reduceMetric(const Mat3& g0) {
  const double minor = g0(0, 0) * g0(1, 1) - g0(0, 1) * g0(0, 1);
  if (!(g0(0, 0) > 0) || !(minor > 0) || !(determinant(g0) > 0)) return std::nullopt;
  Mat3 t = Mat3::identity();
  // Each step applies its matrix to the transformation and recomputes the parameters from
  // the metric given, so that rounding does not accumulate over the steps.
  auto apply = [&](const Mat3& m) { t = multiply(m, t); };
  auto matrix = [](std::array<double, 9> e) { return Mat3{e}; };
  for (int step = 0; step < kStepLimit; ++step) {
    const Parameters p = parametersOf(transformMetric(t, g0));
    const double eps = 1e-10 * (p.A + p.B + p.C);
    auto lt = [eps](double x, double y) { return x < y - eps; };
    auto gt = [eps](double x, double y) { return x > y + eps; };
    auto eq = [eps](double x, double y) { return std::fabs(x - y) <= eps; };
    auto sign = [&](double x) { return gt(x, 0) ? 1 : lt(x, 0) ? -1 : 0; };
    // A1
    if (gt(p.A, p.B) || (eq(p.A, p.B) && gt(std::fabs(p.xi), std::fabs(p.eta)))) {
      apply(matrix({0, -1, 0, -1, 0, 0, 0, 0, -1}));
      continue;
    }
    // A2
    if (gt(p.B, p.C) || (eq(p.B, p.C) && gt(std::fabs(p.eta), std::fabs(p.zeta)))) {
      apply(matrix({-1, 0, 0, 0, 0, -1, 0, -1, 0}));
      continue;
    }
    // A3 and A4: xi, eta, zeta all positive or all non-positive, by a matrix diag(i, j, k)
    // with ijk = 1 (a parameter of undetermined sign takes the odd sign where needed).
    const int l = sign(p.xi), m = sign(p.eta), n = sign(p.zeta);
    if (l * m * n == 1) {
      if (l < 0 || m < 0 || n < 0) {
        apply(
            matrix({l < 0 ? -1.0 : 1.0, 0, 0, 0, m < 0 ? -1.0 : 1.0, 0, 0, 0, n < 0 ? -1.0 : 1.0}));
        continue;
      }
    } else {
      std::array<double, 3> f{1, 1, 1};
      int zero = -1;
      const int signs[3] = {l, m, n};
      for (int k = 0; k < 3; ++k) {
        if (signs[k] > 0) f[static_cast<size_t>(k)] = -1;
        if (signs[k] == 0) zero = k;
      }
      if (f[0] * f[1] * f[2] < 0) {
        // An odd number of positive parameters comes only beside one of undetermined sign
        // (without one the product of the three is positive: A3).
        if (zero < 0) return std::nullopt;
        f[static_cast<size_t>(zero)] = -1;
      }
      if (f[0] < 0 || f[1] < 0 || f[2] < 0) {
        apply(matrix({f[0], 0, 0, 0, f[1], 0, 0, 0, f[2]}));
        continue;
      }
    }
    auto s = [](double x) { return x > 0 ? 1.0 : -1.0; };
    // A5
    if (gt(std::fabs(p.xi), p.B) || (eq(p.xi, p.B) && lt(2 * p.eta, p.zeta)) ||
        (eq(p.xi, -p.B) && lt(p.zeta, 0))) {
      apply(matrix({1, 0, 0, 0, 1, 0, 0, -s(p.xi), 1}));
      continue;
    }
    // A6
    if (gt(std::fabs(p.eta), p.A) || (eq(p.eta, p.A) && lt(2 * p.xi, p.zeta)) ||
        (eq(p.eta, -p.A) && lt(p.zeta, 0))) {
      apply(matrix({1, 0, 0, 0, 1, 0, -s(p.eta), 0, 1}));
      continue;
    }
    // A7
    if (gt(std::fabs(p.zeta), p.A) || (eq(p.zeta, p.A) && lt(2 * p.xi, p.eta)) ||
        (eq(p.zeta, -p.A) && lt(p.eta, 0))) {
      apply(matrix({1, 0, 0, -s(p.zeta), 1, 0, 0, 0, 1}));
      continue;
    }
    // A8
    const double sum = p.xi + p.eta + p.zeta + p.A + p.B;
    if (lt(sum, 0) || (eq(sum, 0) && gt(2 * (p.A + p.eta) + p.zeta, 0))) {
      apply(matrix({1, 0, 0, 0, 1, 0, 1, 1, 1}));
      continue;
    }
    return Reduction{t, transformMetric(t, g0)};
  }
  return std::nullopt;
}

std::array<double, 9> reductionSlacks(const Mat3& g) {
  const Parameters p = parametersOf(g);
  const bool negative = p.xi <= 0 && p.eta <= 0 && p.zeta <= 0;
  return {p.B - p.A,
          p.C - p.B,
          p.B - std::fabs(p.xi),
          p.A - std::fabs(p.eta),
          p.A - std::fabs(p.zeta),
          std::fabs(p.xi),
          std::fabs(p.eta),
          std::fabs(p.zeta),
          negative ? p.A + p.B + p.xi + p.eta + p.zeta : std::numeric_limits<double>::quiet_NaN()};
}

}  // namespace durnix::screening
