// Shared set-up of the symmetry tests: a fresh working record of the analysis core, and the
// path of an analysis from an input cell to the two-fold axes of its reduced cell.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/analysis_state.h"
#include "analysis/descent.h"
#include "geometry/cell_geometry.h"
#include "symmetry/axis_angles.h"
#include "tables/matrix_table.h"

namespace durnix::symmetry_testing {

// The centrings by their letters, for short tables of cases.
inline constexpr Centring P = Centring::P, I = Centring::I, R = Centring::R, F = Centring::F,
                          A = Centring::A, B = Centring::B, C = Centring::C;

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
  return {whole(axis.direct[0]),     whole(axis.direct[1]),     whole(axis.direct[2]),
          whole(axis.reciprocal[0]), whole(axis.reciprocal[1]), whole(axis.reciprocal[2]),
          whole(axis.indexProduct)};
}

inline std::ostream& operator<<(std::ostream& out, const AxisPair& p) {
  return out << "[" << p.u << " " << p.v << " " << p.w << "] (" << p.h << " " << p.k << " " << p.l
             << ") N=" << p.n;
}

// A fresh record with the criteria of the console's defaults (1 and 0.1 degrees), the lattice
// rows in table order and a CellAnalysis that receives the results.
class SymmetryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.latticeRows = tableLatticeRows();
    state.record = &record;
    setCriteria(1, 0.1);
  }

  // The criteria in force, and tan^2 of the axis criterion as the analysis computes it.
  void setCriteria(double criterion, double error) {
    state.activeCriterion = stored(criterion);
    state.activeError = stored(error);
    computeCriterionTan2(state);
  }

  // One stored matrix of an analysis (the identity), from the input cell through the
  // reduction to the two-fold axis search. The record starts afresh.
  void searchCell(const CellParameters& cell, Centring centring) {
    record = CellAnalysis{};
    state.workCell = cell;
    state.latticeIndex = static_cast<int16_t>(centring);
    state.loopIndex = kIdentityMatrix;
    metricFromCell(state);
    state.workVolume = cellVolume(state, state.workCell);
    ASSERT_GT(state.workVolume, 0) << "impossible input cell";
    reduceAndSearch(state, record);
  }

  // The classification passes of the reduced cell in hand, each pass kept in the record.
  void descendRecorded() {
    state.recordSteps = true;
    descend(state, record);
    state.recordSteps = false;
  }

  // The axes in use as the descent hands them to its first classification pass, loaded into
  // the record in hand as that pass has them: the descent runs on a copy, and its first pass
  // gives the axes (ordered, with fresh angles); the figure of merit is their largest
  // deviation, and the transformation is the reduction's again.
  void takeFirstPass() {
    AnalysisState copy = state;
    CellAnalysis passes;
    copy.record = &passes;
    copy.recordSteps = true;
    descend(copy, passes);
    ASSERT_FALSE(passes.passes.empty());
    const std::vector<TwoFoldAxis>& axes = passes.passes.front().axes;
    state.axisCount = static_cast<int16_t>(axes.size());
    float largest = 0;
    for (size_t j = 0; j < axes.size(); ++j) {
      state.axisList[j + 1] = axes[j];
      largest = std::max(largest, axes[j].deviation);
    }
    state.figureOfMerit = largest;
    state.cellTransform = state.savedTransform;
    computeAxisAngles(state);  // the extreme angles of the pass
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

  // Removes the axes with the given direct rows from the list, keeping the order of the rest.
  void removeAxes(const std::vector<std::array<int, 3>>& rows) {
    for (const auto& row : rows) {
      const int j = axisNumber(row[0], row[1], row[2]);
      ASSERT_GT(j, 0) << "no axis [" << row[0] << " " << row[1] << " " << row[2] << "]";
      for (int k = j; k < state.axisCount; ++k) axis(k) = axis(k + 1);
      state.axisCount = static_cast<int16_t>(state.axisCount - 1);
    }
  }

  AnalysisState state{};
  CellAnalysis record;
};

}  // namespace durnix::symmetry_testing
