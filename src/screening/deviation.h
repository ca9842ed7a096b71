// Angular deviations of two-fold axes in double precision and their standard uncertainties.
#pragma once

#include <array>

#include "screening/cell_math.h"

namespace durnix::screening {

// Standard uncertainties of the six parameters; 0 where a value has none (held fixed).
using Uncertainties = std::array<double, 6>;

// The central-difference step of parameter k: 1e-6 of the length, 1e-4 degree.
double differenceStep(const Cell& cell, size_t k);

// The Cartesian bases of a cell and of the twelve cells one step away from it in one
// parameter (central differences), computed once for every axis of the cell; only for the
// parameters whose uncertainty in `su` is above 0 (every parameter by default).
class CellStencil {
 public:
  explicit CellStencil(const Cell& cell, const Uncertainties& su = {1, 1, 1, 1, 1, 1});
  const Cell& cell() const { return cell_; }
  // Basis rows a, b, c and reciprocal rows a*, b*, c*; shift 0 is the cell itself, shift
  // 1 + 2k and 2 + 2k the cell with parameter k up and down one step.
  const Mat3& direct(size_t shift) const { return direct_[shift]; }
  const Mat3& reciprocal(size_t shift) const { return reciprocal_[shift]; }
  double step(size_t k) const { return step_[k]; }

 private:
  Cell cell_;
  std::array<Mat3, 13> direct_, reciprocal_;
  std::array<double, 6> step_{};
};

struct AxisDeviation {
  double delta = 0;  // degrees: atan2(|t x r|, |t . r|)
  double sigma = 0;  // degrees; 0 when no parameter the axis depends on has an uncertainty
};

// The deviation between direct row `direct` [u v w] and reciprocal row `reciprocal` (h k l),
// both in the basis of the stencil's cell, and its uncertainty by first-order propagation:
// e = t^ x r^ (|e| = sin delta), J = de/dp by central differences, Sigma = J diag(su^2) J^T;
// sigma is that of |e| along e where delta >> sigma, and the square root of Sigma's largest
// eigenvalue where delta is zero (e stays smooth there, but has no direction).
AxisDeviation axisDeviation(const CellStencil& stencil, const Vec3& direct, const Vec3& reciprocal,
                            const Uncertainties& su);

}  // namespace durnix::screening
