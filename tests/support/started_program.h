// A program state as the run loop has it after start-up, on an in-memory console.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/memory_terminal.h"
#include "driver/startup.h"
#include "frontend/program_tables.h"
#include "state/program_state.h"

namespace durnix::test_support {

// The start-up of the run loop: the defaults (or the cell of the data file the command line
// names), the tables, and the lattice symbol looked up.
inline void startProgram(ProgramState& state, Console& console, const std::string& commandLine) {
  startUp(state, console, commandLine);
  loadTables(state, console);
  lookUpLatticeSymbol(state);
}

// A started program on a screen cleared in white, with the criteria in force as the menu sets
// them before a run of the user's cell.
struct StartedProgram {
  explicit StartedProgram(const std::string& commandLine = "",
                          const std::filesystem::path& directory = ".")
      : console(terminal, directory) {
    startProgram(state, console, commandLine);
    state.activeCriterion = state.axisCriterion;
    state.activeError = state.experimentalError;
    console.setColour(7);
    console.clear();
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  const Screen& screen() const { return console.screen(); }

  MemoryTerminal terminal;
  Console console;
  // The state record is large: kept off the stack.
  std::unique_ptr<ProgramState> owned = std::make_unique<ProgramState>();
  ProgramState& state = *owned;
};

}  // namespace durnix::test_support
