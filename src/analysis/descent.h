// The stages of one stored matrix's analysis, on the working record.
#pragma once

#include "analysis/analysis.h"
#include "analysis/analysis_state.h"

namespace durnix {

// criterionTan2 := tan(activeCriterion)^2.
void computeCriterionTan2(AnalysisState& state);

// For workCell, whose metric and volume have passed the check: keeps it as the input cell,
// transforms it to a primitive cell, reduces it and searches the two-fold axes.
void reduceAndSearch(AnalysisState& state, CellAnalysis& out);

// The classification passes of one reduced cell: after each pseudo-symmetric result the
// worst-fitting axis goes and the remaining ones are classified again.
void descend(AnalysisState& state, CellAnalysis& out);

}  // namespace durnix
