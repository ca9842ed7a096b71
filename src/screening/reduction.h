// The Krivy-Gruber reduction in double precision, and the slack of each of its conditions.
#pragma once

#include <array>
#include <optional>

#include "screening/cell_math.h"

namespace durnix::screening {

struct Reduction {
  Mat3 transform;  // rows: the reduced axes in terms of the axes of the metric given
  Mat3 metric;     // the reduced metric, transform G transform^T
};

// Reduces a positive definite metric (Krivy & Gruber, Acta Cryst. A32 (1976) 297, steps
// A1-A8, with the relative tolerance of Grosse-Kunstleve et al., Acta Cryst. A60 (2004) 1).
// Empty when the metric is not positive definite or the steps do not end.
std::optional<Reduction> reduceMetric(const Mat3& g);

// The slacks of the reduced cell's conditions, in A^2: B - A, C - B, B - |xi|, A - |eta|,
// A - |zeta|, |xi|, |eta|, |zeta| and, for a triple xi, eta, zeta all <= 0, A + B + xi + eta +
// zeta (NaN otherwise). A slack near zero is a choice between equivalent settings.
std::array<double, 9> reductionSlacks(const Mat3& g);

}  // namespace durnix::screening
