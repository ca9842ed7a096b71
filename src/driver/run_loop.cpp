// The run loop: one cell at a time, every stored matrix of the cell loop, the results of the
// analysis shown one after the other, and the prompts between them.
#include "driver/run_loop.h"

#include <cmath>

#include "console/program_exit.h"
#include "driver/startup.h"
#include "frontend/menu.h"
#include "frontend/program_tables.h"
#include "report/axes_table.h"
#include "report/current_values.h"
#include "report/listing.h"
#include "report/result_report.h"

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

// Debug mode: the axes of a classification pass, then a pause.
void showPass(const ProgramState& state, Console& console, const CellAnalysis& analysis,
              const ClassificationPass& pass) {
  console.clear();
  printAxesTable(pass.axes, state.activeCriterion, analysis.axesFound, console);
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
bool passesTest(const ProgramState& state, const ClassificationResult& result) {
  const CellParameters& cell = result.cell;
  const CellParameters& expected = state.expectedCell;
  const double misfit = std::fabs(static_cast<double>(cell.b) - expected.b) +
                        std::fabs(static_cast<double>(cell.a) - expected.a) +
                        std::fabs(static_cast<double>(cell.c) - expected.c) +
                        std::fabs(static_cast<double>(cell.alpha) - expected.alpha) +
                        std::fabs(static_cast<double>(cell.beta) - expected.beta) +
                        std::fabs(static_cast<double>(cell.gamma) - expected.gamma);
  return misfit < 0.05 && static_cast<int>(result.centring) == state.expectedLatticeIndex &&
         systemLetter(result.system) == state.expectedSystemLetter;
}

// What every result of one stored matrix's analysis shows besides the result itself.
ResultView cellView(const ProgramState& state, const CellAnalysis& analysis) {
  ResultView view;
  view.inputCentring = static_cast<Centring>(state.latticeIndex);
  view.userMatrix = state.userMatrix;
  view.inputCell = analysis.inputCell;
  view.inputVolume = analysis.inputVolume;
  view.reducedCell = analysis.reducedCell;
  view.reducedVolume = analysis.reducedVolume;
  const StoredMatrixRange range = storedMatrixRange(state.loop, state.determinantLimit);
  if (range.first < range.last) {
    view.loopMatrix = ResultView::LoopMatrix{state.loop, state.loopIndex - range.first + 1,
                                             state.loopIndex, determinantClassOf(state.loopIndex)};
  }
  view.testNumber = state.testNumber;
  if (state.testNumber > 0) view.testLabel = state.testLabel;
  view.criterion = state.activeCriterion;
  view.axesFound = analysis.axesFound;
  view.rows = analysis.carry.rows;
  view.rowLength = analysis.rowLength;
  return view;
}

// The vector list of the listing, made once for all results of a stored matrix.
void shareVectorList(ResultView& view) {
  view.vectorList = std::make_shared<const std::string>(vectorListLines(view.rows, view.rowLength));
}

// Shows one result: the table, the O.K. counter, and after a pseudo-symmetric result outside
// a test run the note and the question whether to go on. True when the descent goes on.
bool showResult(ProgramState& state, Console& console, ResultView& view,
                const ClassificationResult& result) {
  if (result.volume < 0) showImpossibleCell(console);
  view.result = result;
  view.testPassed = passesTest(state, result);
  if (view.testPassed) state.testPassCount = static_cast<int16_t>(state.testPassCount + 1);
  state.carry.axisMatrix = result.axisMatrix;
  state.carry.axisUnitVectors = result.axisUnitVectors;

  // The screen is painted when it is shown; the listing is written at once.
  auto paint = [shown = view](Console& c) { showResultScreen(shown, c); };
  if (showable(view)) {
    console.paintLater(paint, 15);
  } else {
    paint(console);
  }
  if (console.listing() != nullptr) writeListingBlock(view, *console.listing());

  if (state.testPassCount > 0) {
    console.moveTo(1, 78);
    console.setColour(15);
    console.printUsing("###", state.testPassCount);
    console.lineBreak();
  }
  console.setColour(15);
  if (view.testPassed) return false;
  if (state.testsRemaining == 0 && result.verdict != Verdict::metric) {
    console.moveTo(24, 1);
    console.setColour(15);
    console.print("Note: Actual crystal system may be: ");
    console.print(possibleSystems(static_cast<int>(result.axes.size())));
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
  state.lastCentring = static_cast<Centring>(state.latticeIndex);
  for (const ReductionStep& step : analysis.steps) showReductionStep(console, step);
  if (analysis.stop == Stop::arithmeticOverflow) {
    throw FatalError(ErrorNumber::arithmeticOverflow, "overflow in the cell reduction");
  }
  if (!analysis.reduced) stopByGuard(console);
  if (analysis.reducedVolume < 0) showImpossibleCell(console);
  state.carry.rows = analysis.carry.rows;
  showSearchProgress(console);

  // Each result in turn; a stop by the user keeps the axes of that result for the next cell.
  ResultView view = cellView(state, analysis);
  if (console.listing() != nullptr && !analysis.results.empty()) shareVectorList(view);
  auto goOn = [&](int k) {
    return showResult(state, console, view, analysis.results[static_cast<size_t>(k)]);
  };
  bool stopped = false;
  if (state.debugMode == 1) {
    for (const ClassificationPass& pass : analysis.passes) {
      showPass(state, console, analysis, pass);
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
  state.carry.axisMatrix = analysis.carry.axisMatrix;
  state.carry.axisUnitVectors = analysis.carry.axisUnitVectors;
}

bool runCell(ProgramState& state, Console& console) {
  const Settings settings = runSettings(state);
  const StoredMatrixRange range = storedMatrixRange(state.loop, state.determinantLimit);
  state.loopIndex = static_cast<int16_t>(range.first);
  while (true) {
    const CellInput input{state.workCell, static_cast<Centring>(state.latticeIndex),
                          state.userMatrix};
    const CellAnalysis analysis =
        analyseStoredMatrix(input, settings, state.loopIndex, state.carry);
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

    const bool lastMatrix = state.loopIndex >= range.last;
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
    state.loopIndex = static_cast<int16_t>(state.loopIndex + 1);
    state.workCell = state.inputCell;
    state.latticeText = latticeLetter(state);
    if (state.testsRemaining == 0 && !askContinueLoop(console)) break;
  }
  state.loopIndex = static_cast<int16_t>(range.first);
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
