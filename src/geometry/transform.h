// Cell transformations: the start matrix, the metric transformation, the reduction guard.
#pragma once

#include "state/types.h"

namespace durnix {

// The reduction guard: the number of table-matrix applications after which the analysis stops.
constexpr int kReductionStepLimit = 2000;

// Thrown by the reduction guard; the analysis catches it and reports Stop::reductionGuard.
struct ReductionGuardStop {};

// Counts the table-matrix applications of one stored matrix's analysis, the reduction's and
// the conventional cells', and stops the analysis on the 2001st.
class ReductionGuard {
 public:
  void count() {
    if (++applications_ > kReductionStepLimit) throw ReductionGuardStop{};
  }
  int applications() const { return applications_; }

 private:
  int applications_ = 0;
};

// Stored matrix `storedMatrix` x the centring matrix of `centring`, or the user matrix for X.
TransformMatrix startMatrix(Centring centring, int storedMatrix, const TransformMatrix& userMatrix);
// M . G . M^T, in two stages each stored (G . M^T first); the result is not symmetrised.
MetricTensor transformMetric(const MetricTensor& g, const TransformMatrix& m);
// T . transform, counted by the guard.
TransformMatrix applyTableMatrix(const Matrix3& t, const TransformMatrix& transform,
                                 ReductionGuard& guard);

}  // namespace durnix
