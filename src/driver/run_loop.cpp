// The run loop: one cell at a time, every stored matrix of the cell loop, the
// classification passes, and the prompts between results.
#include "driver/run_loop.h"

#include <cmath>

#include "driver/startup.h"
#include "frontend/menu.h"
#include "geometry/cell_geometry.h"
#include "geometry/reduction.h"
#include "geometry/transform.h"
#include "report/axes_table.h"
#include "report/current_values.h"
#include "report/result_report.h"
#include "symmetry/axis_angles.h"
#include "symmetry/axis_search.h"
#include "symmetry/axis_sort.h"
#include "symmetry/classification.h"
#include "tables/matrix_table.h"
#include "tables/test_data.h"

namespace durnix {
namespace {

constexpr int16_t kMaxAxesInUse = 9;

int16_t classOfPosition(int position) {
  if (position <= 1) return 1;
  if (position <= 8) return 2;
  if (position <= 21) return 3;
  return 4;
}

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

TwoFoldAxis& axisAt(ProgramState& state, int j) { return state.axisList[static_cast<size_t>(j)]; }

}  // namespace

void computeCriterionTan2(ProgramState& state) {
  // The tangent is held as a stored real before it is squared.
  const float tangent =
      stored(std::tan(state.degToRad * static_cast<double>(state.activeCriterion)));
  state.criterionTan2 = stored(static_cast<double>(tangent) * tangent);
}

void reduceAndSearch(ProgramState& state, Console& console) {
  state.inputCell = state.workCell;
  state.inputVolume = state.workVolume;
  state.inputLatticeLetter = state.latticeLetters[static_cast<size_t>(state.latticeIndex)];
  buildStartMatrix(state);
  transformMetric(state);
  reduceCell(state, console);
  cellFromMetric(state);
  state.workVolume = cellVolume(state, console, state.workCell);
  state.reducedCell = state.workCell;
  state.reducedVolume = state.workVolume;
  state.reducedLatticeLetter = state.latticeLetters[1];
  state.savedTransform = state.cellTransform;
  computeReciprocalMetric(state);
  buildOrthoMatrix(state);
  prepareLatticeRows(state);
  searchTwoFoldAxes(state, console);
}

void classifyReducedCell(ProgramState& state, Console& console) {
  if (state.axisCount > kMaxAxesInUse) {
    sortAxes(state, 7);
    state.axisCount = kMaxAxesInUse;
  }
  state.dropStep = 0;
  state.figureOfMerit = 999;
  state.resultReported = 0;
  while (state.axisCount >= 0 && state.activeError < state.figureOfMerit) {
    sortAxes(state, 7);
    state.cellTransform = state.savedTransform;
    state.axisCount = static_cast<int16_t>(state.axisCount - state.dropStep);
    // An even count above 3 is cut to the next lower odd count: before the first result the
    // axis with the largest deviation goes, afterwards one perpendicular to exactly one other.
    while (state.axisCount > 3 && state.axisCount % 2 == 0) {
      computeAxisAngles(state);
      if (state.resultReported == 1) {
        for (int j = state.axisCount; j >= 1; --j) {
          if (axisAt(state, j)[13] == 1) {
            axisAt(state, j)[7] = 999;
            sortAxes(state, 7);
            break;
          }
        }
      }
      state.axisCount = static_cast<int16_t>(state.axisCount - 1);
    }
    state.figureOfMerit = state.axisCount > 0 ? axisAt(state, state.axisCount)[7] : 0.0f;
    if (state.axisCount > 2) {
      // Most perpendicular partners first, ties in order of increasing row length.
      computeAxisAngles(state);
      for (int j = 1; j <= state.axisCount; ++j) {
        TwoFoldAxis& axis = axisAt(state, j);
        axis[13] = stored(1000.0 * (6.0 - axis[13]) + axis[8]);
      }
      sortAxes(state, 13);
    }
    computeAxisAngles(state);
    if (state.debugMode == 1) {
      console.clear();
      printAxesTable(state, console);
      console.setColour(4);
      console.readLine("Hit RETURN to CONTINUE (Debug Mode) ");
    }
    classifyAxes(state, console, reportResult);
    state.dropStep = 1;
  }
}

bool runCell(ProgramState& state, Console& console) {
  while (true) {
    if (state.loopBase + 1 < state.loopLast) {
      state.determinantClass = classOfPosition(state.loopIndex - state.loopBase);
    }
    metricFromCell(state);
    state.workVolume = cellVolume(state, console, state.workCell);
    if (state.workVolume < 0) {
      console.moveTo(24, 40);
      console.setColour(4);
      console.print("Type any character to continue:");
      console.pollKey();
      showUserStatusHeader(state, console);
      return false;
    }
    reduceAndSearch(state, console);
    classifyReducedCell(state, console);

    state.loopIndex = static_cast<int16_t>(state.loopIndex + 1);
    if (state.loopIndex > state.loopLast) break;
    state.workCell = state.inputCell;
    state.latticeText = state.latticeLetters[static_cast<size_t>(state.latticeIndex)];
    if (state.testsRemaining == 0 && !askContinueLoop(console)) break;
  }
  state.loopIndex = static_cast<int16_t>(state.loopBase + 1);
  if (state.testsRemaining > 0) state.testsRemaining = static_cast<int16_t>(state.testsRemaining - 1);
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
    computeCriterionTan2(state);
    runCell(state, console);
  }
}

}  // namespace durnix
