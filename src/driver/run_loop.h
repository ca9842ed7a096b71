// The run loop: one cell at a time, every stored matrix of the cell loop, the
// classification passes, and the prompts between results.
#pragma once

#include <string>

#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

// Runs the program from the cleared screen until it ends (through ProgramEnd).
[[noreturn]] void runProgramLoop(ProgramState& state, Console& console,
                                 const std::string& commandLine);

// The analysis of workCell for every stored matrix of the cell loop; false when the cell was
// impossible.
bool runCell(ProgramState& state, Console& console);

// criterionTan2 := tan(activeCriterion)^2, as recomputed at the top of every run.
void computeCriterionTan2(ProgramState& state);

// For workCell, whose metric and volume have passed the check: keeps it as the input cell,
// transforms it to a primitive cell, reduces it and searches the two-fold axes.
void reduceAndSearch(ProgramState& state, Console& console);

// The classification passes of one reduced cell.
void classifyReducedCell(ProgramState& state, Console& console);

}  // namespace durnix
