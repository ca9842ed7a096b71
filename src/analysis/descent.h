// The descent through the classification passes of one reduced cell.
#pragma once

#include <vector>

#include "analysis/analysis.h"
#include "geometry/transform.h"
#include "symmetry/axis_sort.h"
#include "symmetry/classification.h"

namespace durnix {

// The results of the descent in order, its passes when kept, and whether the reduction guard
// stopped it (the results before the stop stay).
struct Descent {
  std::vector<ClassificationResult> results;
  std::vector<ClassificationPass> passes;
  bool guardStopped = false;
};

// The classification passes of the axes the search found: after each pseudo-symmetric result
// the worst-fitting axis goes and the remaining ones are classified again. `axes` ends as the
// last pass left it; `conventional` carries the conventional axes from pass to pass.
Descent descend(AxisSet& axes, const ReducedLattice& lattice, ConventionalAxes& conventional,
                ReductionGuard& guard, bool firstResultOnly, bool keepPasses);

}  // namespace durnix
