// Krivy-Gruber reduction of a metric, accumulating the step matrices.
//
// I. Krivy & B. Gruber, Acta Cryst. A32 (1976) 297-298. The metric is first quantised to
// whole hundredths of A^2, so that every comparison of the algorithm is an exact comparison
// of whole numbers (exact in single precision below 2^24).
#include "geometry/reduction.h"

#include <array>
#include <cmath>

#include "state/numbers.h"
#include "tables/matrix_table.h"

namespace durnix {
namespace {

float quantised(double value) { return stored(std::nearbyint(value)); }

bool isFinite(const Matrix3& m) {
  for (float value : m.element) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

// Row `row` of T . q for a row of T that holds c at column k and zeros elsewhere.
void pickRow(Matrix3& product, int row, const Matrix3& q, double c, int k) {
  for (int j = 1; j <= 3; ++j) product(row, j) = stored(0.0 + c * q(k, j));
}

// The same for a row that holds c at column k and 1 at column m > k.
void addRow(Matrix3& product, int row, const Matrix3& q, double c, int k, int m) {
  for (int j = 1; j <= 3; ++j) product(row, j) = stored((0.0 + c * q(k, j)) + q(m, j));
}

}  // namespace

DURNIX_HOT Reduced reduce(const MetricTensor& g, const TransformMatrix& start,
                          ReductionGuard& guard, std::vector<ReductionStep>* trace) {
  const int applicationsBefore = guard.applications();
  TransformMatrix transform = start;
  ReductionParameters p{quantised(100.0 * g(1, 1)),       quantised(100.0 * g(2, 2)),
                        quantised(100.0 * g(3, 3)),       quantised(g(2, 3) * 2.0 * 100.0),
                        quantised(g(1, 3) * 2.0 * 100.0), quantised(g(1, 2) * 2.0 * 100.0)};
  for (float value : {p.A, p.B, p.C, p.xi, p.eta, p.zeta}) {
    if (!std::isfinite(value)) throw ReductionOverflow{};
  }
  auto& A = p.A;
  auto& B = p.B;
  auto& C = p.C;
  auto& xi = p.xi;
  auto& eta = p.eta;
  auto& zeta = p.zeta;
  auto check = [&](int step) {
    if (trace == nullptr) return;
    trace->push_back(ReductionStep{step, {p.A, p.B, p.C, p.xi, p.eta, p.zeta}, transform});
  };
  // Steps 1, 2 and 8 apply their table matrices; steps 3 to 7 fill theirs before they apply it.
  // Their rows pick one row of the transformation with a sign or add rows to it, so `rows`
  // forms T . transform from the products that are not zero, in the order of the general
  // product: a zero product (+0 or -0) leaves a sum that starts at +0 as it is. A transformation
  // that is not finite takes the general product (0 x infinity is not a number).
  // Whether the transformation is finite is followed from step to step: a picked row with a
  // sign keeps a finite row finite, and only a row that is a sum (row `sumRow`, 0 for none)
  // can overflow.
  bool finite = isFinite(transform);
  auto apply = [&](const Matrix3& t, auto rows, int sumRow = 0) {
    if (!finite) {
      transform = applyTableMatrix(t, transform, guard);
      finite = isFinite(transform);
      return;
    }
    Matrix3 product;
    rows(product, transform);
    guard.count();
    transform = product;
    if (sumRow != 0) {
      for (int j = 1; j <= 3; ++j) finite = finite && std::isfinite(transform(sumRow, j));
    }
  };

  while (true) {
    // Step 1: A <= B, and |xi| <= |eta| when A = B.
    check(1);
    if (A > B || (A == B && std::fabs(xi) > std::fabs(eta))) {
      std::swap(A, B);
      std::swap(xi, eta);
      xi = -xi;
      eta = -eta;
      apply(storedMatrix(1), [](Matrix3& r, const Matrix3& q) {
        pickRow(r, 1, q, 1, 2);
        pickRow(r, 2, q, 1, 1);
        pickRow(r, 3, q, -1, 3);
      });
    }
    // Step 2: B <= C, and |eta| <= |zeta| when B = C.
    check(2);
    if (B > C || (B == C && std::fabs(eta) > std::fabs(zeta))) {
      std::swap(B, C);
      std::swap(eta, zeta);
      eta = -eta;
      zeta = -zeta;
      apply(storedMatrix(2), [](Matrix3& r, const Matrix3& q) {
        pickRow(r, 1, q, -1, 1);
        pickRow(r, 2, q, 1, 3);
        pickRow(r, 3, q, 1, 2);
      });
      continue;
    }
    check(3);
    if (static_cast<double>(xi) * eta * zeta > 0) {
      // Step 3: make xi, eta, zeta all positive.
      Matrix3 t;
      t(1, 1) = stored(signOf(xi));
      t(2, 2) = stored(signOf(eta));
      t(3, 3) = stored(signOf(zeta));
      xi = std::fabs(xi);
      eta = std::fabs(eta);
      zeta = std::fabs(zeta);
      apply(t, [&t](Matrix3& r, const Matrix3& q) {
        for (int n = 1; n <= 3; ++n) pickRow(r, n, q, t(n, n), n);
      });
    } else {
      // Step 4: make xi, eta, zeta all non-positive, with i.j.k = +1.
      check(4);
      double i = -signOf(xi), j = -signOf(eta), k = -signOf(zeta);
      if (static_cast<double>(xi) * eta * zeta == 0) {
        if (xi == 0) i = k * j;
        if (eta == 0) j = k * i;
        if (zeta == 0) k = j * i;
      }
      Matrix3 t;
      t(1, 1) = stored(i);
      t(2, 2) = stored(j);
      t(3, 3) = stored(k);
      xi = -std::fabs(xi);
      eta = -std::fabs(eta);
      zeta = -std::fabs(zeta);
      apply(t, [&t](Matrix3& r, const Matrix3& q) {
        for (int n = 1; n <= 3; ++n) pickRow(r, n, q, t(n, n), n);
      });
    }
    // Step 5: |xi| <= B.
    check(5);
    if (std::fabs(xi) > B || (xi == B && 2.0 * eta < zeta) || (xi == -B && zeta < 0)) {
      const double s = signOf(xi);
      Matrix3 t = Matrix3::identity();
      t(3, 2) = stored(-s);
      C = stored(static_cast<double>(C) + B - std::fabs(xi));
      eta = stored(static_cast<double>(eta) - s * zeta);
      xi = stored(static_cast<double>(xi) - 2.0 * B * s);
      apply(
          t,
          [&t](Matrix3& r, const Matrix3& q) {
            pickRow(r, 1, q, 1, 1);
            pickRow(r, 2, q, 1, 2);
            addRow(r, 3, q, t(3, 2), 2, 3);
          },
          3);
      continue;
    }
    // Step 6: |eta| <= A.
    check(6);
    if (std::fabs(eta) > A || (eta == A && 2.0 * xi < zeta) || (eta == -A && zeta < 0)) {
      const double s = signOf(eta);
      Matrix3 t = Matrix3::identity();
      t(3, 1) = stored(-s);
      C = stored(static_cast<double>(C) + A - std::fabs(eta));
      xi = stored(static_cast<double>(xi) - s * zeta);
      eta = stored(static_cast<double>(eta) - 2.0 * A * s);
      apply(
          t,
          [&t](Matrix3& r, const Matrix3& q) {
            pickRow(r, 1, q, 1, 1);
            pickRow(r, 2, q, 1, 2);
            addRow(r, 3, q, t(3, 1), 1, 3);
          },
          3);
      continue;
    }
    // Step 7: |zeta| <= A.
    check(7);
    if (std::fabs(zeta) > A || (zeta == A && 2.0 * xi < eta) || (zeta == -A && eta < 0)) {
      const double s = signOf(zeta);
      Matrix3 t = Matrix3::identity();
      t(2, 1) = stored(-s);
      B = stored(static_cast<double>(B) + A - std::fabs(zeta));
      xi = stored(static_cast<double>(xi) - s * eta);
      zeta = stored(static_cast<double>(zeta) - 2.0 * A * s);
      apply(
          t,
          [&t](Matrix3& r, const Matrix3& q) {
            pickRow(r, 1, q, 1, 1);
            addRow(r, 2, q, t(2, 1), 1, 2);
            pickRow(r, 3, q, 1, 3);
          },
          2);
      continue;
    }
    // Step 8: xi + eta + zeta + A + B >= 0.
    check(8);
    const double sum = static_cast<double>(xi) + eta + zeta + A + B;
    if (sum < 0 || (sum == 0 && 2.0 * (static_cast<double>(eta) + A) + zeta > 0)) {
      const double c8 = static_cast<double>(A) + B + C + xi + eta + zeta;
      const double xi8 = 2.0 * B + xi + zeta;
      const double eta8 = 2.0 * A + eta + zeta;
      C = stored(c8);
      xi = stored(xi8);
      eta = stored(eta8);
      apply(
          storedMatrix(8),
          [](Matrix3& r, const Matrix3& q) {
            pickRow(r, 1, q, 1, 1);
            pickRow(r, 2, q, 1, 2);
            for (int j = 1; j <= 3; ++j) r(3, j) = stored(((0.0 + q(1, j)) + q(2, j)) + q(3, j));
          },
          3);
      continue;
    }
    break;
  }

  Reduced reduced;
  MetricTensor& r = reduced.metric;
  r(1, 1) = stored(A / 100.0);
  r(2, 2) = stored(B / 100.0);
  r(3, 3) = stored(C / 100.0);
  r(1, 2) = r(2, 1) = stored(zeta / 200.0);
  r(1, 3) = r(3, 1) = stored(eta / 200.0);
  r(2, 3) = r(3, 2) = stored(xi / 200.0);
  reduced.transform = transform;
  reduced.steps = guard.applications() - applicationsBefore;
  return reduced;
}

}  // namespace durnix
