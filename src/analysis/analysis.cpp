// The analysis of one cell: every stored matrix of the loop, the reduction, the axis search
// and the descent through the classification passes.
#include "analysis/analysis.h"

#include <cmath>
#include <utility>

#include "analysis/descent.h"
#include "geometry/cell_geometry.h"
#include "geometry/reduction.h"
#include "geometry/transform.h"
#include "state/numbers.h"
#include "symmetry/axis_angles.h"
#include "symmetry/axis_search.h"
#include "symmetry/axis_sort.h"
#include "symmetry/classification.h"
#include "tables/matrix_table.h"

namespace durnix {
namespace {

constexpr int16_t kMaxAxesInUse = 9;

int16_t classOfPosition(int position) {
  if (position <= 1) return 1;
  if (position <= 8) return 2;
  if (position <= 21) return 3;
  return 4;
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

// The key of the passes' order: most perpendicular partners first, ties in order of
// increasing row length.
AxisKeys partnerKeys(const AxisSet& axes) {
  AxisKeys keys;
  for (int j = 1; j <= axes.count; ++j) {
    keys[static_cast<size_t>(j)] = stored(1000.0 * (6.0 - axes[j].partners) + axes[j].length);
  }
  return keys;
}

}  // namespace

DURNIX_HOT Descent descend(AxisSet& axes, const ReducedLattice& lattice,
                           ConventionalAxes& conventional, ReductionGuard& guard,
                           bool firstResultOnly, bool keepPasses) {
  Descent out;
  // As many results as most descents give, allocated once.
  out.results.reserve(firstResultOnly ? 1 : 4);
  const float criterion = lattice.criterion;
  if (axes.count > kMaxAxesInUse) {
    sortAxes(axes, &TwoFoldAxis::deviation);
    axes.count = kMaxAxesInUse;
  }
  // The axes in use keep their tags through every sort, so that each pair's angle is worked
  // out once for all passes. The first result alone seldom takes more than one pass: it works
  // its angles out as it goes, and its partner counts from the cosines, which cost less.
  static_assert(kMaxAxesInUse <= PairAngles::kMaxAxes);
  AxisTags tags;
  for (int j = 1; j <= axes.count; ++j) tags[static_cast<size_t>(j)] = static_cast<uint8_t>(j);
  PairAngles pairs;
  auto countPartners = [&] {
    if (firstResultOnly) {
      countPerpendicularPartners(axes, criterion, lattice.angles.partnerBound);
    } else {
      countPerpendicularPartners(axes, criterion, pairs, tags);
    }
  };
  int16_t dropStep = 0;
  float figureOfMerit = 999;
  bool resultReported = false;
  // A result left out does not end the descent, however well it fits.
  bool leftOut = false;
  while (axes.count >= 0 && (leftOut || lattice.error < figureOfMerit)) {
    sortAxes(axes, &TwoFoldAxis::deviation, &tags);
    axes.count = static_cast<int16_t>(axes.count - dropStep);
    // An even count above 3 is cut to the next lower odd count: before the first result the
    // axis with the largest deviation goes, afterwards one perpendicular to exactly one other.
    while (axes.count > 3 && axes.count % 2 == 0) {
      // (Before the first result no partner count is read: the passes' ordering below counts
      // them again.)
      if (resultReported) {
        countPartners();
        for (int j = axes.count; j >= 1; --j) {
          if (axes[j].partners == 1) {
            axes[j].deviation = 999;
            sortAxes(axes, &TwoFoldAxis::deviation, &tags);
            break;
          }
        }
      }
      axes.count = static_cast<int16_t>(axes.count - 1);
    }
    figureOfMerit = axes.count > 0 ? axes[axes.count].deviation : 0.0f;
    const bool partnersCounted = axes.count > 2;
    if (partnersCounted) {
      countPartners();
      AxisKeys keys = partnerKeys(axes);
      sortAxes(axes, keys, &tags);
    }
    const AngleRange angles =
        firstResultOnly ? computeAxisAngles(axes, criterion)
                        : computeAxisAngles(axes, criterion, pairs, tags, partnersCounted);
    if (keepPasses) out.passes.push_back(ClassificationPass{axes.inUse(), -1, false});
    bool guardStopped = false;
    PassOutcome pass = [&] {
      try {
        return classify(axes, angles, figureOfMerit, lattice, conventional, guard);
      } catch (const ReductionGuardStop&) {
        guardStopped = true;
        return PassOutcome{};
      }
    }();
    if (guardStopped) {
      if (keepPasses) out.passes.back().guard = true;
      out.guardStopped = true;
      return out;
    }
    figureOfMerit = pass.figureOfMerit;
    resultReported = resultReported || pass.conventionalCell;
    leftOut = pass.leftOut;
    if (pass.result) {
      if (keepPasses) out.passes.back().result = static_cast<int>(out.results.size());
      out.results.push_back(std::move(*pass.result));
    }
    if (firstResultOnly && !out.results.empty()) break;
    dropStep = 1;
  }
  return out;
}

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

DURNIX_HOT CellAnalysis analyseStoredMatrix(const CellInput& input, const Settings& settings,
                                            int storedMatrixNumber, const CarryOver& carry) {
  CellAnalysis out;
  out.storedMatrix = storedMatrixNumber;
  out.determinantClass = determinantClassOf(storedMatrixNumber);
  // What this stored matrix leaves for the next: the row order and the conventional axes.
  LatticeRowList rows = carry.rows;
  ConventionalAxes conventional{carry.axisMatrix, carry.axisUnitVectors};
  auto keepCarry = [&] {
    out.carry.rows = rows;
    out.carry.axisMatrix = conventional.matrix;
    out.carry.axisUnitVectors = conventional.unitVectors;
  };
  const CellCosines inputCosines = cosinesOf(input.cell);
  const MetricTensor inputMetric = metricOf(input.cell, inputCosines);
  bool imaginary = false;
  out.inputCell = input.cell;
  out.inputVolume = cellVolume(input.cell, inputCosines, &imaginary);
  if (out.inputVolume < 0) {
    out.stop = imaginary ? Stop::impossibleCell : Stop::negativeVolume;
    keepCarry();
    return out;
  }
  try {
    ReductionGuard guard;
    const TransformMatrix start = startMatrix(input.centring, storedMatrixNumber, input.userMatrix);
    const Reduced reduced = reduce(transformMetric(inputMetric, start), start, guard,
                                   settings.recordSteps ? &out.steps : nullptr);
    out.reductionSteps = reduced.steps;
    out.reducedCell = cellOf(reduced.metric);
    out.reducedVolume = cellVolume(out.reducedCell);
    out.reductionMatrix = reduced.transform;
    const Frame frame = frameOf(out.reducedCell, reciprocalOf(reduced.metric));
    const ReducedLattice lattice{inputMetric,
                                 reduced.transform,
                                 frame,
                                 latticeRowsOf(rows, frame.ortho, settings.sortRowsByLength),
                                 settings.axisCriterion,
                                 settings.experimentalError,
                                 criterionAnglesOf(settings.axisCriterion)};
    rows = lattice.rows.rows;
    out.rowLength = lattice.rows.length;
    AxisSet axes = searchAxes(lattice.rows, lattice.frame, criterionTan2(settings.axisCriterion));
    out.reduced = true;
    out.axesFound = axes.found;
    out.axes = axes.inUse();
    Descent descent =
        descend(axes, lattice, conventional, guard, settings.firstResultOnly, settings.recordSteps);
    out.results = std::move(descent.results);
    out.passes = std::move(descent.passes);
    if (descent.guardStopped) {
      out.stop = Stop::reductionGuard;
    } else if (out.results.empty()) {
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
