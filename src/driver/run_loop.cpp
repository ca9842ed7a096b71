// The run loop: one cell at a time, every stored matrix of the cell loop, the results of the
// analysis shown one after the other, and the prompts between them.
#include "driver/run_loop.h"

#include <cmath>

#include "console/program_exit.h"
#include "driver/program_tables.h"
#include "driver/startup.h"
#include "frontend/menu.h"
#include "report/axes_table.h"
#include "report/current_values.h"
#include "report/result_report.h"
#include "tables/matrix_table.h"

namespace durnix {
namespace {

// "CONTINUE SUPER/SUB LOOP(Y/N):[Y]?" on row 24; true unless the key is n or N.
bool askContinueLoop(Console& console) {
  console.moveTo(24, 47);
  console.setColour(12);
  console.print("CONTINUE SUPER/SUB LOOP(Y/N):[");
  console.setColour(7);
  console.print("Y");
  console.setColour(12);
  console.print("]?");
  console.setColour(15);
  const std::string key = console.pollKey();
  return key != "n" && key != "N";
}

void showImpossibleCell(Console& console) {
  console.moveTo(24, 1);
  console.setColour(20);
  console.print("IMPOSSIBLE CELL ! (VOLUME IMAGINARY)");
}

// Why a cell gave no result, on row 24 (cleared first).
void showNoResult(Console& console, Stop stop) {
  console.moveTo(24, 1);
  console.print(std::string(79, ' '));
  console.moveTo(24, 1);
  console.setColour(4);
  console.print(stop == Stop::degenerateCell ? "DEGENERATE CELL ! (ZERO OR NON-FINITE AXES)"
                                             : "NO CRYSTAL SYSTEM FITS THE AXES FOUND !");
  console.setColour(15);
}

// The reduction guard's message at the cursor; the program ends.
[[noreturn]] void stopByGuard(Console& console) {
  console.print("Infinite loop in Krivy & Gruber algorithm! (should not happen)");
  console.lineBreak();
  console.print("Please report this problem case to the author");
  console.lineBreak();
  throw ProgramEnd{kGuardExitStatus};
}

// Debug mode: the step number, the parameters and the transformation, then a pause.
void showReductionStep(Console& console, const ReductionStep& step) {
  console.setColour(15);
  console.printNumber(step.step);
  console.nextZone();
  for (float value : step.parameters) console.printUsing("######", value);
  console.lineBreak();
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      console.printNumber(step.transform(i, j));
      if (j < 3) console.nextZone();
    }
    console.lineBreak();
  }
  console.setColour(4);
  console.readLine(" Continue");
}

// The progress bar of the axis search: one mark for each of the 37 reciprocal rows.
void showSearchProgress(Console& console) {
  console.moveTo(24, 20);
  console.setColour(9);
  for (int p = 1; p <= 37; ++p) console.print(">");
}

void takeAxes(ProgramState& state, const std::vector<TwoFoldAxis>& axes) {
  state.axisCount = static_cast<int16_t>(axes.size());
  for (size_t j = 0; j < axes.size(); ++j) state.axisList[j + 1] = axes[j];
}

// Debug mode: the axes of a classification pass, then a pause.
void showPass(ProgramState& state, Console& console, const ClassificationPass& pass) {
  takeAxes(state, pass.axes);
  console.clear();
  printAxesTable(state, console);
  console.setColour(4);
  console.readLine("Hit RETURN to CONTINUE (Debug Mode) ");
}

const char* possibleSystems(int axisCount) {
  switch (axisCount) {
    case 9:
      return "h(rhomb), t, o, m, a";
    case 7:
    case 5:
      return "o, m, a";
    case 3:
      return "m, a";
    default:
      return "a";
  }
}

// The test check of a result: its cell within 0.05 of the expected one (sum of the six
// differences), its centring and system letter as expected.
void judgeTestResult(ProgramState& state) {
  const CellParameters& cell = state.workCell;
  const CellParameters& expected = state.expectedCell;
  const double misfit = std::fabs(static_cast<double>(cell.b) - expected.b) +
                        std::fabs(static_cast<double>(cell.a) - expected.a) +
                        std::fabs(static_cast<double>(cell.c) - expected.c) +
                        std::fabs(static_cast<double>(cell.alpha) - expected.alpha) +
                        std::fabs(static_cast<double>(cell.beta) - expected.beta) +
                        std::fabs(static_cast<double>(cell.gamma) - expected.gamma);
  if (misfit < 0.05 && state.latticeText == state.expectedLatticeLetter &&
      state.systemLetter == state.expectedSystemLetter) {
    state.testVerdict = "  O.K.";
    state.testPassCount = static_cast<int16_t>(state.testPassCount + 1);
  } else {
    state.testVerdict = "      ";
  }
}

// Shows one result: the table, the O.K. counter, and after a pseudo-symmetric result outside
// a test run the note and the question whether to go on. True when the descent goes on.
bool showResult(ProgramState& state, Console& console, const ClassificationResult& result) {
  if (result.volume < 0) showImpossibleCell(console);
  state.workCell = result.cell;
  state.conventionalVolume = result.volume;
  state.cellTransform = result.transform;
  state.transformInverse = result.inverse;
  state.figureOfMerit = result.figureOfMerit;
  state.systemName = paddedSystemName(result.system);
  state.systemLetter = systemLetter(result.system);
  state.latticeText = centringLetter(result.centring);
  state.symmetryVerdict = verdictText(result.verdict);
  state.axisMatrix() = result.axisMatrix;
  state.axisUnitVectors = result.axisUnitVectors;
  takeAxes(state, result.axes);
  judgeTestResult(state);

  reportResult(state, console);

  if (state.testPassCount > 0) {
    console.moveTo(1, 78);
    console.setColour(15);
    console.printUsing("###", state.testPassCount);
    console.lineBreak();
  }
  console.setColour(15);
  if (state.testVerdict == "  O.K.") return false;
  if (state.testsRemaining == 0 && result.verdict != Verdict::metric) {
    console.moveTo(24, 1);
    console.setColour(15);
    console.print("Note: Actual crystal system may be: ");
    console.print(possibleSystems(state.axisCount));
    console.setColour(4);
    console.moveTo(24, 62);
    console.print("CONTINUE(Y/N):[");
    console.setColour(7);
    console.print("Y");
    console.setColour(4);
    console.print("]?");
    const std::string key = console.pollKey();
    console.setColour(15);
    if (key == "n" || key == "N") return false;
  }
  return true;
}

}  // namespace

Settings runSettings(const ProgramState& state) {
  Settings settings;
  settings.axisCriterion = state.activeCriterion;
  settings.experimentalError = state.activeError;
  settings.sortRowsByLength = state.hardCopy == 1;
  settings.recordSteps = state.debugMode == 1;
  return settings;
}

void showCellAnalysis(ProgramState& state, Console& console, const CellAnalysis& analysis) {
  state.inputCell = analysis.inputCell;
  state.inputVolume = analysis.inputVolume;
  state.inputLatticeLetter = state.latticeLetters[static_cast<size_t>(state.latticeIndex)];
  for (const ReductionStep& step : analysis.steps) showReductionStep(console, step);
  if (analysis.stop == Stop::arithmeticOverflow) {
    throw FatalError(ErrorNumber::arithmeticOverflow, "overflow in the cell reduction");
  }
  if (!analysis.reduced) stopByGuard(console);
  if (analysis.reducedVolume < 0) showImpossibleCell(console);
  state.reducedCell = analysis.reducedCell;
  state.reducedVolume = analysis.reducedVolume;
  state.reducedLatticeLetter = state.latticeLetters[1];
  state.latticeRows = analysis.carry.rows;
  state.rowLength = analysis.rowLength;
  state.axesFound = static_cast<int16_t>(analysis.axesFound);
  showSearchProgress(console);

  // Each result in turn; a stop by the user keeps the axes of that result for the next cell.
  auto goOn = [&](int k) {
    return showResult(state, console, analysis.results[static_cast<size_t>(k)]);
  };
  bool stopped = false;
  if (state.debugMode == 1) {
    for (const ClassificationPass& pass : analysis.passes) {
      showPass(state, console, pass);
      if (pass.result >= 0 && !goOn(pass.result)) {
        stopped = true;
        break;
      }
    }
  } else {
    for (size_t k = 0; k < analysis.results.size(); ++k) {
      if (!goOn(static_cast<int>(k))) {
        stopped = true;
        break;
      }
    }
  }
  if (stopped) return;
  if (analysis.stop == Stop::reductionGuard) stopByGuard(console);
  if (analysis.stop == Stop::degenerateCell || analysis.stop == Stop::noSystemFits) {
    showNoResult(console, analysis.stop);
  }
  state.axisMatrix() = analysis.carry.axisMatrix;
  state.axisUnitVectors = analysis.carry.axisUnitVectors;
}

bool runCell(ProgramState& state, Console& console) {
  const Settings settings = runSettings(state);
  while (true) {
    if (state.loopBase + 1 < state.loopLast) {
      state.determinantClass = storedInt(determinantClassOf(state.loopIndex));
    }
    const CellInput input{state.workCell, static_cast<Centring>(state.latticeIndex),
                          state.userMatrix};
    const CarryOver carry{state.latticeRows, state.axisMatrix(), state.axisUnitVectors};
    const CellAnalysis analysis = analyseStoredMatrix(input, settings, state.loopIndex, carry);
    // A cell of no real volume says so; a negative volume (from a negative edge) goes
    // straight to the question.
    if (analysis.stop == Stop::impossibleCell || analysis.stop == Stop::negativeVolume) {
      if (analysis.stop == Stop::impossibleCell) showImpossibleCell(console);
      console.moveTo(24, 40);
      console.setColour(4);
      console.print("Type any character to continue:");
      console.pollKey();
      showUserStatusHeader(state, console);
      return false;
    }
    showCellAnalysis(state, console, analysis);

    state.loopIndex = static_cast<int16_t>(state.loopIndex + 1);
    const bool lastMatrix = state.loopIndex > state.loopLast;
    // Outside a test run the reason for a missing result stays until a key is typed (inside
    // a loop the loop's own question waits).
    if (analysis.results.empty() && lastMatrix && state.testsRemaining == 0) {
      console.moveTo(24, 47);
      console.setColour(4);
      console.print("Type any character to continue:");
      console.pollKey();
      console.setColour(15);
    }
    if (lastMatrix) break;
    state.workCell = state.inputCell;
    state.latticeText = state.latticeLetters[static_cast<size_t>(state.latticeIndex)];
    if (state.testsRemaining == 0 && !askContinueLoop(console)) break;
  }
  state.loopIndex = static_cast<int16_t>(state.loopBase + 1);
  if (state.testsRemaining > 0)
    state.testsRemaining = static_cast<int16_t>(state.testsRemaining - 1);
  return true;
}

void runProgramLoop(ProgramState& state, Console& console, const std::string& commandLine) {
  console.clear();
  startUp(state, console, commandLine);
  loadTables(state, console);
  lookUpLatticeSymbol(state);
  while (true) {
    if (state.testsRemaining > 0) {
      readTestSet(state);
    } else {
      optionMenu(state, console);
    }
    runCell(state, console);
  }
}

}  // namespace durnix
