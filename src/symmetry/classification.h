// Crystal system and conventional axes from the number and angles of the two-fold axes.
#pragma once

#include <optional>

#include "geometry/cell_geometry.h"
#include "geometry/transform.h"
#include "state/types.h"
#include "symmetry/axis_angles.h"
#include "symmetry/axis_search.h"
#include "symmetry/axis_sort.h"

namespace durnix {

// The sine and the cosines of the criterion that most passes compare with, worked out once
// (the hexagonal setting's, rarely needed, are worked out where they are).
struct CriterionAngles {
  double partnerBound;         // sin(criterion), see countPerpendicularPartners
  double cos90Low, cos90High;  // cos(90 - criterion), cos(90 + criterion)
};
CriterionAngles criterionAnglesOf(float criterion);

// What every classification pass of one reduced cell reads.
struct ReducedLattice {
  MetricTensor inputMetric;   // the metric of the input cell
  TransformMatrix reduction;  // input axes -> reduced axes
  Frame frame;                // of the reduced cell
  LatticeRows rows;           // of the reduced cell, in the order of the search
  float criterion = 1.0f;     // degrees: the axis criterion
  float error = 0.1f;         // degrees: the experimental error
  CriterionAngles angles = criterionAnglesOf(1.0f);  // of `criterion`
};

// The conventional axes of the last classification pass, in terms of the reduced axes, and
// their Cartesian unit vectors. A pass writes only the rows it finds, so a monoclinic pass
// that finds fewer rows than it needs keeps the rows of the pass before.
struct ConventionalAxes {
  TransformMatrix matrix;
  Matrix3 unitVectors;
};

// What one classification pass gives.
struct PassOutcome {
  std::optional<ClassificationResult> result;  // empty when the pass gives none
  // The pass's figure of merit, or the criterion when an axis setting failed its test.
  float figureOfMerit = 0;
  bool conventionalCell = false;  // the pass came to a conventional cell
  bool leftOut = false;           // ... that forms no Bravais lattice, so it gives no result
};

// One classification of axes 1..count, whose angles `angles` spans, with the figure of merit
// of the pass; `axes` carries the conventional axes from pass to pass.
PassOutcome classify(const AxisSet& axes, AngleRange angles, float figureOfMerit,
                     const ReducedLattice& lattice, ConventionalAxes& conventional,
                     ReductionGuard& guard);

}  // namespace durnix
