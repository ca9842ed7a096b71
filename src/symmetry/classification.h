// Crystal system and conventional axes from the number and angles of the two-fold axes.
#pragma once

#include "analysis/analysis_state.h"

namespace durnix {

// One classification of the axes in use; ends in completeResult or in no result.
void classifyAxes(AnalysisState& state);
// Axis setting for hexagonal (120), tetragonal and orthorhombic (90).
void setAxesByAngle(AnalysisState& state, double characteristicAngle);
// Determinant of axisMatrix.
double axisMatrixDeterminant(const AnalysisState& state);

}  // namespace durnix
