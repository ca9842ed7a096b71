// Start-up: the defaults, the command-line data file and the opening screen.
#include "driver/startup.h"

#include "console/program_exit.h"
#include "report/status_header.h"
#include "tables/test_data.h"

namespace durnix {
namespace {

void readDataFile(ProgramState& state, Console& console, const std::string& name) {
  DataFileReader reader = console.openDataFile(name);
  float CellParameters::*const fields[] = {&CellParameters::a,    &CellParameters::b,
                                           &CellParameters::c,    &CellParameters::alpha,
                                           &CellParameters::beta, &CellParameters::gamma};
  // Only the first megabyte of a longer file is read: a field missing there, or running up
  // to the cut (the file may go on with more of it), leaves no complete cell. The name is
  // quoted with the screen's stand-ins: the message goes to a terminal.
  auto ended = [&] {
    const std::string shown = visibleText(name);
    return FatalError(
        ErrorNumber::inputPastEnd,
        reader.truncated()
            ? "the first megabyte of the data file " + shown + " holds no complete cell"
            : "the data file " + shown + " ends before its seventh field");
  };
  for (float CellParameters::*field : fields) {
    const std::optional<double> value = reader.nextNumber();
    if (!value || reader.lastItemCut()) throw ended();
    state.inputCell.*field = stored(*value);
  }
  const std::optional<std::string> symbol = reader.nextText();
  if (!symbol || reader.lastItemCut()) throw ended();
  state.latticeText = *symbol;
}

void paintOpeningScreen(const ProgramState& state, Console& console) {
  const std::string equals(71, '=');
  console.moveTo(1, 1);
  console.setColour(14);
  const char* const rows[] = {
      equals.c_str(),
      " P R O G R A M    D u r n i x =================  (VERSION 30-oct-1990 )",
      equals.c_str(),
      "",
      "",
      "       DETERMINATION OF METRICAL SYMMETRY FROM LATTICE PARAMETERS",
      "",
      "        Algorithm: Y. Durnix, J. Appl. Cryst. (1982), 15, 255-259.",
      "",
      "",
      "",
      "                          Default Criteria",
      "                          ================",
  };
  for (const char* row : rows) {
    console.print(row);
    console.lineBreak();
  }
  showStatusHeader(console, state.loop, state.axisCriterion, state.experimentalError,
                   state.loopCellCount(), state.determinantLimit, state.hardCopy, state.debugMode);
  console.moveTo(20, 1);
  console.setColour(4);
  console.print("Select D-option to Enter Lattice Parameters (or a blank to use");
  console.print(" current defaults)");
  console.moveTo(22, 25);
  console.setColour(14);
  console.print("One-Character OPTIONS");
  console.moveTo(23, 25);
  console.print("=====================");
}

}  // namespace

void startUp(ProgramState& state, Console& console, const std::string& commandLine) {
  state.inputCell = CellParameters{10, 10, 10, 90, 90, 90};
  state.latticeText = "P";
  const std::string name =
      commandLine.substr(std::min(commandLine.find_first_not_of(' '), commandLine.size()));
  state.fileRunPending = 0;
  if (!name.empty()) {
    readDataFile(state, console, name);
    state.fileRunPending = 1;
  }
  state.testCount = kTestCount;
  state.userMatrix = TransformMatrix::identity();
  state.debugMode = 0;
  state.testNumber = 0;
  state.testsRemaining = 0;
  state.axisCriterion = 1.0f;
  state.experimentalError = 0.1f;
  // The cell loop holds the identity only.
  state.loop = CellLoop::super;
  state.determinantLimit = 1;
  state.loopIndex = static_cast<int16_t>(storedMatrixRange(state.loop, 1).first);
  state.testPassCount = 0;
  state.hardCopy = -1;
  paintOpeningScreen(state, console);
}

}  // namespace durnix
