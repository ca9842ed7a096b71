// Crystal system and conventional axes from the number and angles of the two-fold axes.
#pragma once

#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

// Prints one result: the result table, supplied by the caller.
using ReportFunction = void (*)(ProgramState&, Console&);

// One classification of the axes in use; ends in completeResult or in no result.
void classifyAxes(ProgramState& state, Console& console, ReportFunction report);
// Axis setting for hexagonal (120), tetragonal and orthorhombic (90).
void setAxesByAngle(ProgramState& state, Console& console, ReportFunction report,
                    double characteristicAngle);
// Determinant of axisMatrix.
double axisMatrixDeterminant(const ProgramState& state);

}  // namespace durnix
