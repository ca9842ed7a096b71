// Shared set-up of the symmetry tests: a started state on an in-memory console, and the
// geometry path of the run loop from an input cell to the two-fold axes of its reduced cell.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_terminal.h"
#include "driver/run_loop.h"
#include "driver/startup.h"
#include "geometry/cell_geometry.h"
#include "geometry/reduction.h"
#include "geometry/transform.h"
#include "state/program_state.h"
#include "symmetry/axis_angles.h"
#include "symmetry/axis_search.h"
#include "symmetry/axis_sort.h"
#include "tables/matrix_table.h"

namespace durnix::symmetry_testing {

// Centring indices of the lattice letters.
enum Centring : int16_t { P = 1, I = 2, R = 3, F = 4, A = 5, B = 6, C = 7 };

inline CellParameters cellOf(double a, double b, double c, double alpha, double beta,
                             double gamma) {
  return CellParameters{stored(a),     stored(b),    stored(c),
                        stored(alpha), stored(beta), stored(gamma)};
}

// The direct and reciprocal rows and the index product of one axis record.
struct AxisPair {
  int u, v, w, h, k, l, n;
  friend bool operator==(const AxisPair&, const AxisPair&) = default;
};

inline AxisPair pairOf(const TwoFoldAxis& axis) {
  auto whole = [](float value) { return static_cast<int>(std::lround(value)); };
  return {whole(axis[1]),  whole(axis[2]),  whole(axis[3]), whole(axis[10]),
          whole(axis[11]), whole(axis[12]), whole(axis[9])};
}

inline std::ostream& operator<<(std::ostream& out, const AxisPair& p) {
  return out << "[" << p.u << " " << p.v << " " << p.w << "] (" << p.h << " " << p.k << " " << p.l
             << ") N=" << p.n;
}

// Stands in for the result table: counts its calls in resultReported and clears the screen
// as the table does.
inline void recordReport(ProgramState& state, Console& console) {
  state.resultReported = static_cast<int16_t>(state.resultReported + 1);
  console.clear();
  console.print("RESULT");
}

// The state as the run loop has it after start-up, with a cleared screen.
class SymmetryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startUp(state, console, "");
    loadTables(state, console);
    lookUpLatticeSymbol(state);
    setCriteria(1, 0.1);
    console.setColour(7);
    console.clear();
  }

  // The criteria in force, and tan^2 of the axis criterion as the top of the run loop
  // computes it: the tangent is held as a stored real before it is squared.
  void setCriteria(double criterion, double error) {
    state.activeCriterion = stored(criterion);
    state.activeError = stored(error);
    computeCriterionTan2(state);
  }

  // One stored matrix of the run loop (the identity), from the input cell through the
  // reduction to the two-fold axis search.
  void searchCell(const CellParameters& cell, int16_t latticeIndex) {
    state.workCell = cell;
    state.latticeIndex = latticeIndex;
    state.latticeText = state.latticeLetters[static_cast<size_t>(latticeIndex)];
    state.loopIndex = kIdentityMatrix;
    metricFromCell(state);
    state.workVolume = cellVolume(state, console, state.workCell);
    ASSERT_GT(state.workVolume, 0) << "impossible input cell";
    reduceAndSearch(state, console);
  }

  // The axes 1..axisCount.
  std::vector<AxisPair> axesInUse() const {
    std::vector<AxisPair> pairs;
    for (int j = 1; j <= state.axisCount; ++j) {
      pairs.push_back(pairOf(state.axisList[static_cast<size_t>(j)]));
    }
    return pairs;
  }

  // The number (1..axisCount) of the axis with direct row [u v w] or its opposite, 0 if none.
  int axisNumber(int u, int v, int w) const {
    for (int j = 1; j <= state.axisCount; ++j) {
      const AxisPair p = pairOf(state.axisList[static_cast<size_t>(j)]);
      if ((p.u == u && p.v == v && p.w == w) || (p.u == -u && p.v == -v && p.w == -w)) return j;
    }
    return 0;
  }

  TwoFoldAxis& axis(int j) { return state.axisList[static_cast<size_t>(j)]; }

  // The axes in use ordered as the run loop hands them to the first classification pass:
  // by deviation, then most perpendicular partners first and ties by increasing row length,
  // with fresh angles; the figure of merit is the largest deviation.
  void prepareFirstPass() {
    sortAxes(state, 7);
    state.cellTransform = state.savedTransform;
    state.figureOfMerit = state.axisCount > 0 ? axis(state.axisCount)[7] : 0.0f;
    if (state.axisCount > 2) {
      computeAxisAngles(state);
      for (int j = 1; j <= state.axisCount; ++j) {
        axis(j)[13] = stored(1000.0 * (6.0 - axis(j)[13]) + axis(j)[8]);
      }
      sortAxes(state, 13);
    }
    computeAxisAngles(state);
  }

  // Removes the axes with the given direct rows from the list, keeping the order of the rest.
  void removeAxes(const std::vector<std::array<int, 3>>& rows) {
    for (const auto& row : rows) {
      const int j = axisNumber(row[0], row[1], row[2]);
      ASSERT_GT(j, 0) << "no axis [" << row[0] << " " << row[1] << " " << row[2] << "]";
      for (int k = j; k < state.axisCount; ++k) axis(k) = axis(k + 1);
      state.axisCount = static_cast<int16_t>(state.axisCount - 1);
    }
  }

  MemoryTerminal terminal;
  Console console{terminal};
  ProgramState state;
};

}  // namespace durnix::symmetry_testing
