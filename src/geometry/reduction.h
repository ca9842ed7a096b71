// Krivy-Gruber reduction of a metric, accumulating the step matrices.
#pragma once

#include <vector>

#include "geometry/transform.h"
#include "state/types.h"

namespace durnix {

// Thrown when the metric is too large for the quantised reduction parameters.
struct ReductionOverflow {};

// The six reduction parameters in units of 0.01 A^2: A = 100 a^2, ..., xi = 200 bc cos(alpha).
struct ReductionParameters {
  float A, B, C, xi, eta, zeta;
};

// A reduced metric, the transformation that takes the input cell to it, and the number of
// step matrices applied.
struct Reduced {
  MetricTensor metric;
  TransformMatrix transform;
  int steps = 0;
};

// Reduces `metric` (quantised to whole hundredths of A^2), multiplying every step matrix into
// `start`; each application is counted by the guard. With a trace every step check is kept,
// as debug mode shows it.
Reduced reduce(const MetricTensor& metric, const TransformMatrix& start, ReductionGuard& guard,
               std::vector<ReductionStep>* trace);

}  // namespace durnix
