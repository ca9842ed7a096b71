// The run loop: one cell at a time, every stored matrix of the cell loop, the results of the
// analysis shown one after the other, and the prompts between them.
#pragma once

#include <string>

#include "analysis/analysis.h"
#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

// Exit status of a program stopped by the reduction guard.
constexpr int kGuardExitStatus = 3;

// Runs the program from the cleared screen until it ends (through ProgramEnd).
[[noreturn]] void runProgramLoop(ProgramState& state, Console& console,
                                 const std::string& commandLine);

// The analysis of workCell for every stored matrix of the cell loop; false when the cell was
// impossible.
bool runCell(ProgramState& state, Console& console);

// The settings of the core for the run in hand: the active criteria, the listing's row
// order and debug mode.
Settings runSettings(const ProgramState& state);

// Shows one stored matrix's analysis as it is computed: the reduction trace in debug mode,
// the progress bar, then each result with its prompts until the descent ends or the user
// stops it. Keeps what the next stored matrix carries over in the state.
void showCellAnalysis(ProgramState& state, Console& console, const CellAnalysis& analysis);

}  // namespace durnix
