// The analysis of one cell: every stored matrix of the loop, the reduction, the axis search
// and the descent through the classification passes.
#include "analysis/analysis.h"

#include <cmath>
#include <memory>

#include "analysis/analysis_state.h"
#include "analysis/descent.h"
#include "geometry/cell_geometry.h"
#include "geometry/reduction.h"
#include "geometry/transform.h"
#include "symmetry/axis_angles.h"
#include "symmetry/axis_search.h"
#include "symmetry/axis_sort.h"
#include "symmetry/classification.h"
#include "tables/matrix_table.h"

namespace durnix {
namespace {

constexpr int16_t kMaxAxesInUse = 9;

TwoFoldAxis& axisAt(AnalysisState& state, int j) { return state.axisList[static_cast<size_t>(j)]; }

int16_t classOfPosition(int position) {
  if (position <= 1) return 1;
  if (position <= 8) return 2;
  if (position <= 21) return 3;
  return 4;
}

}  // namespace

void computeCriterionTan2(AnalysisState& state) {
  // The tangent is held as a stored real before it is squared.
  const float tangent =
      stored(std::tan(state.degToRad * static_cast<double>(state.activeCriterion)));
  state.criterionTan2 = stored(static_cast<double>(tangent) * tangent);
}

void reduceAndSearch(AnalysisState& state, CellAnalysis& out) {
  out.inputCell = state.workCell;
  out.inputVolume = state.workVolume;
  buildStartMatrix(state);
  transformMetric(state);
  reduceCell(state);
  out.reductionSteps = state.reductionStepCount;
  cellFromMetric(state);
  state.workVolume = cellVolume(state, state.workCell);
  out.reducedCell = state.workCell;
  out.reducedVolume = state.workVolume;
  state.savedTransform = state.cellTransform;
  out.reductionMatrix = state.cellTransform;
  computeReciprocalMetric(state);
  buildOrthoMatrix(state);
  prepareLatticeRows(state);
  out.rowLength = state.rowLength;
  searchTwoFoldAxes(state);
  out.reduced = true;
  out.axesFound = state.axesFound;
  out.axes = state.axesInUse();
}

void descend(AnalysisState& state, CellAnalysis& out) {
  if (state.axisCount > kMaxAxesInUse) {
    sortAxes(state, &TwoFoldAxis::deviation);
    state.axisCount = kMaxAxesInUse;
  }
  state.dropStep = 0;
  state.figureOfMerit = 999;
  state.resultReported = 0;
  // A result left out does not end the descent, however well it fits.
  state.resultLeftOut = false;
  while (state.axisCount >= 0 && (state.resultLeftOut || state.activeError < state.figureOfMerit)) {
    sortAxes(state, &TwoFoldAxis::deviation);
    state.cellTransform = state.savedTransform;
    state.axisCount = static_cast<int16_t>(state.axisCount - state.dropStep);
    // An even count above 3 is cut to the next lower odd count: before the first result the
    // axis with the largest deviation goes, afterwards one perpendicular to exactly one other.
    while (state.axisCount > 3 && state.axisCount % 2 == 0) {
      countPerpendicularPartners(state);
      if (state.resultReported == 1) {
        for (int j = state.axisCount; j >= 1; --j) {
          if (axisAt(state, j).partners == 1) {
            axisAt(state, j).deviation = 999;
            sortAxes(state, &TwoFoldAxis::deviation);
            break;
          }
        }
      }
      state.axisCount = static_cast<int16_t>(state.axisCount - 1);
    }
    state.figureOfMerit = state.axisCount > 0 ? axisAt(state, state.axisCount).deviation : 0.0f;
    if (state.axisCount > 2) {
      // Most perpendicular partners first, ties in order of increasing row length.
      countPerpendicularPartners(state);
      for (int j = 1; j <= state.axisCount; ++j) {
        TwoFoldAxis& axis = axisAt(state, j);
        axis.partners = stored(1000.0 * (6.0 - axis.partners) + axis.length);
      }
      sortAxes(state, &TwoFoldAxis::partners);
    }
    computeAxisAngles(state);
    const size_t resultsBefore = out.results.size();
    if (state.recordSteps) {
      ClassificationPass pass;
      pass.axes = state.axesInUse();
      out.passes.push_back(std::move(pass));
    }
    state.resultLeftOut = false;
    try {
      classifyAxes(state);
    } catch (const ReductionGuardStop&) {
      if (state.recordSteps) out.passes.back().guard = true;
      throw;
    }
    if (state.recordSteps && out.results.size() > resultsBefore) {
      out.passes.back().result = static_cast<int>(resultsBefore);
    }
    if (state.firstResultOnly && !out.results.empty()) break;
    state.dropStep = 1;
  }
}

namespace {

void startState(AnalysisState* state, const CellInput& input, const Settings& settings,
                int storedMatrixNumber, const CarryOver& carry) {
  state->activeCriterion = settings.axisCriterion;
  state->activeError = settings.experimentalError;
  computeCriterionTan2(*state);
  state->workCell = input.cell;
  state->latticeIndex = static_cast<int16_t>(input.centring);
  state->userMatrix = input.userMatrix;
  state->loopIndex = static_cast<int16_t>(storedMatrixNumber);
  state->sortRowsByLength = settings.sortRowsByLength;
  state->recordSteps = settings.recordSteps;
  state->firstResultOnly = settings.firstResultOnly;
  state->latticeRows = carry.rows;
  state->axisMatrixSlot = carry.axisMatrix;
  state->axisUnitVectors = carry.axisUnitVectors;
}

// A reduced cell without a finite positive edge, angle or volume: the geometry that follows
// from it (cosines, reciprocal metric, Cartesian frame) divided by zero.
bool isDegenerate(const CellAnalysis& out) {
  const CellParameters& cell = out.reducedCell;
  for (float value :
       {cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma, out.reducedVolume}) {
    if (!std::isfinite(value) || value <= 0) return true;
  }
  return false;
}

}  // namespace

std::string_view stopReason(Stop stop) {
  switch (stop) {
    case Stop::none:
      return "";
    case Stop::impossibleCell:
      return "impossible cell: the volume is imaginary";
    case Stop::negativeVolume:
      return "negative cell edge: the volume is negative";
    case Stop::reductionGuard:
      return "the reduction does not end (more than 2000 steps)";
    case Stop::arithmeticOverflow:
      return "overflow in the cell reduction";
    case Stop::degenerateCell:
      return "degenerate cell: zero or non-finite reduced cell";
    case Stop::noSystemFits:
      break;
  }
  return "no crystal system fits the two-fold axes found";
}

std::string_view centringLetter(Centring centring) {
  static constexpr std::string_view kLetters[] = {"", "P", "I", "R", "F", "A", "B", "C", "X"};
  return kLetters[static_cast<size_t>(centring)];
}

std::optional<Centring> centringOfLetter(std::string_view letter) {
  if (letter.size() != 1) return std::nullopt;
  for (int16_t k = 1; k <= 8; ++k) {
    const char upper = centringLetter(static_cast<Centring>(k))[0];
    if (letter[0] == upper || letter[0] == upper - 'A' + 'a') return static_cast<Centring>(k);
  }
  return std::nullopt;
}

bool isBravaisLattice(CrystalSystem system, Centring centring) {
  using enum Centring;
  switch (system) {
    case CrystalSystem::triclinic:
      return centring == P;
    case CrystalSystem::monoclinic:
    case CrystalSystem::orthorhombic:
      return centring != R && centring != X;
    case CrystalSystem::tetragonal:
      return centring == P || centring == I || centring == C || centring == F;
    case CrystalSystem::trigonal:
      return centring == R;
    case CrystalSystem::hexagonal:
      return centring == P;
    case CrystalSystem::cubic:
      return centring == P || centring == I || centring == F;
  }
  return false;
}

std::string_view systemLetter(CrystalSystem system) {
  static constexpr std::string_view kLetters[] = {"a", "m", "o", "t", "h", "h", "c"};
  return kLetters[static_cast<size_t>(system)];
}

std::string_view systemName(CrystalSystem system) {
  static constexpr std::string_view kNames[] = {
      "triclinic", "monoclinic", "orthorhombic", "tetragonal", "trigonal", "hexagonal", "cubic"};
  return kNames[static_cast<size_t>(system)];
}

CarryOver CarryOver::initial() {
  CarryOver carry;
  carry.rows = tableLatticeRows();
  return carry;
}

StoredMatrixRange storedMatrixRange(CellLoop loop, int determinantLimit) {
  // Last matrix of each determinant limit, counted from the identity of the mode.
  static constexpr int kLastOffset[] = {0, 0, 7, 20, 55};
  if (loop == CellLoop::none || determinantLimit < 1 || determinantLimit > 4) {
    return {kIdentityMatrix, kIdentityMatrix};
  }
  const int first = loop == CellLoop::super ? kIdentityMatrix : kSubIdentityMatrix;
  return {first, first + kLastOffset[determinantLimit]};
}

int determinantClassOf(int storedMatrixNumber) {
  const int base =
      storedMatrixNumber >= kSubIdentityMatrix ? kSubIdentityMatrix - 1 : kIdentityMatrix - 1;
  return classOfPosition(storedMatrixNumber - base);
}

CellAnalysis analyseStoredMatrix(const CellInput& input, const Settings& settings,
                                 int storedMatrixNumber, const CarryOver& carry) {
  CellAnalysis out;
  out.storedMatrix = storedMatrixNumber;
  out.determinantClass = determinantClassOf(storedMatrixNumber);
  AnalysisState working;
  AnalysisState* const state = &working;
  startState(state, input, settings, storedMatrixNumber, carry);
  state->record = &out;
  auto keepCarry = [&] {
    out.carry.rows = state->latticeRows;
    out.carry.axisMatrix = state->axisMatrixSlot;
    out.carry.axisUnitVectors = state->axisUnitVectors;
  };
  metricFromCell(*state);
  bool imaginary = false;
  state->workVolume = cellVolume(*state, state->workCell, &imaginary);
  if (state->workVolume < 0) {
    out.inputCell = state->workCell;
    out.inputVolume = state->workVolume;
    out.stop = imaginary ? Stop::impossibleCell : Stop::negativeVolume;
    keepCarry();
    return out;
  }
  try {
    reduceAndSearch(*state, out);
    descend(*state, out);
    if (out.results.empty()) {
      out.stop = isDegenerate(out) ? Stop::degenerateCell : Stop::noSystemFits;
    }
  } catch (const ReductionGuardStop&) {
    out.stop = Stop::reductionGuard;
  } catch (const ReductionOverflow&) {
    out.stop = Stop::arithmeticOverflow;
  }
  keepCarry();
  return out;
}

Analysis analyse(const CellInput& input, const Settings& settings) {
  Analysis analysis;
  const StoredMatrixRange range = storedMatrixRange(settings.loop, settings.determinantLimit);
  CarryOver carry = CarryOver::initial();
  for (int n = range.first; n <= range.last; ++n) {
    analysis.cells.push_back(analyseStoredMatrix(input, settings, n, carry));
    const CellAnalysis& cell = analysis.cells.back();
    carry = cell.carry;
    // A cell without result ends nothing; the other stops end the loop as in the console.
    if (cell.stop != Stop::none && cell.stop != Stop::degenerateCell &&
        cell.stop != Stop::noSystemFits) {
      analysis.stop = cell.stop;
      break;
    }
  }
  return analysis;
}

}  // namespace durnix
