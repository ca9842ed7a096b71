// Shared set-up of the symmetry tests: the path of an analysis from an input cell to the
// two-fold axes of its reduced cell, as values the classification functions are called on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/descent.h"
#include "geometry/cell_geometry.h"
#include "geometry/reduction.h"
#include "geometry/transform.h"
#include "support/values.h"
#include "symmetry/axis_angles.h"
#include "symmetry/axis_search.h"
#include "symmetry/classification.h"
#include "tables/matrix_table.h"

namespace durnix::symmetry_testing {

// The centrings by their letters, for short tables of cases.
inline constexpr Centring P = Centring::P, I = Centring::I, R = Centring::R, F = Centring::F,
                          A = Centring::A, B = Centring::B, C = Centring::C;

// A cell from its six parameters, each held as the stored value.
using test_support::cellOf;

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

// The values of one analysis up to the two-fold axes of its reduced cell, with the criteria
// of the console's defaults (1 and 0.1 degrees) and the lattice rows in table order; the
// classification functions are called on them, and `record` receives what they give.
class SymmetryTest : public ::testing::Test {
 protected:
  void SetUp() override { setCriteria(1, 0.1); }

  // The criteria in force, and tan^2 of the axis criterion as the analysis computes it.
  void setCriteria(double criterion, double error) {
    lattice.criterion = stored(criterion);
    lattice.error = stored(error);
    tan2 = criterionTan2(lattice.criterion);
    lattice.angles = criterionAnglesOf(lattice.criterion);
  }

  // One stored matrix of an analysis (the identity), from the input cell through the
  // reduction to the two-fold axis search. The record starts afresh.
  // The order of the rows the search leaves is the order the next search starts from, as the
  // console carries it from cell to cell.
  void searchCell(const CellParameters& cell, Centring centring) {
    record = CellAnalysis{};
    guard = ReductionGuard{};
    record.inputCell = cell;
    record.inputVolume = cellVolume(cell);
    ASSERT_GT(record.inputVolume, 0) << "impossible input cell";
    lattice.inputMetric = metricOf(cell);
    const TransformMatrix start = startMatrix(centring, kIdentityMatrix, Matrix3::identity());
    const Reduced reduced =
        reduce(transformMetric(lattice.inputMetric, start), start, guard, nullptr);
    reducedMetric = reduced.metric;
    reducedCell = cellOf(reduced.metric);
    record.reducedCell = reducedCell;
    record.reducedVolume = cellVolume(reducedCell);
    record.reductionMatrix = reduced.transform;
    record.reductionSteps = reduced.steps;
    lattice.reduction = reduced.transform;
    lattice.frame = frameOf(reducedCell, reciprocalOf(reduced.metric));
    lattice.rows = latticeRowsOf(rowOrder, lattice.frame.ortho, sortRowsByLength);
    rowOrder = lattice.rows.rows;
    record.rowLength = lattice.rows.length;
    axes = searchAxes(lattice.rows, lattice.frame, tan2);
    record.axesFound = axes.found;
    record.axes = axes.inUse();
  }

  // The classification passes of the reduced cell in hand, each pass kept in the record.
  void descendRecorded() {
    Descent descent = descend(axes, lattice, conventional, guard, false, true);
    record.results = std::move(descent.results);
    record.passes = std::move(descent.passes);
  }

  // The axes in use as the descent hands them to its first classification pass: the descent
  // runs on copies, and its first pass gives the axes (ordered, with fresh angles); the
  // figure of merit is their largest deviation.
  void takeFirstPass() {
    AxisSet copy = axes;
    ConventionalAxes conventionalCopy = conventional;
    ReductionGuard guardCopy = guard;
    const Descent passes = descend(copy, lattice, conventionalCopy, guardCopy, false, true);
    ASSERT_FALSE(passes.passes.empty());
    const std::vector<TwoFoldAxis>& first = passes.passes.front().axes;
    axes.count = static_cast<int16_t>(first.size());
    float largest = 0;
    for (size_t j = 0; j < first.size(); ++j) {
      axes.list[j + 1] = first[j];
      largest = std::max(largest, first[j].deviation);
    }
    figureOfMerit = largest;
    angles = computeAxisAngles(axes, lattice.criterion);  // the extreme angles of the pass
  }

  // One classification pass of the axes in use; its result, if any, goes to the record.
  PassOutcome classifyPass() {
    PassOutcome outcome = classify(axes, angles, figureOfMerit, lattice, conventional, guard);
    if (outcome.result) record.results.push_back(*outcome.result);
    return outcome;
  }

  // The axes 1..count.
  std::vector<AxisPair> axesInUse() const {
    std::vector<AxisPair> pairs;
    for (int j = 1; j <= axes.count; ++j) pairs.push_back(pairOf(axes[j]));
    return pairs;
  }

  // The number (1..count) of the axis with direct row [u v w] or its opposite, 0 if none.
  int axisNumber(int u, int v, int w) const {
    for (int j = 1; j <= axes.count; ++j) {
      const AxisPair p = pairOf(axes[j]);
      if ((p.u == u && p.v == v && p.w == w) || (p.u == -u && p.v == -v && p.w == -w)) return j;
    }
    return 0;
  }

  TwoFoldAxis& axis(int j) { return axes[j]; }

  // Removes the axes with the given direct rows from the list, keeping the order of the rest.
  void removeAxes(const std::vector<std::array<int, 3>>& rows) {
    for (const auto& row : rows) {
      const int j = axisNumber(row[0], row[1], row[2]);
      ASSERT_GT(j, 0) << "no axis [" << row[0] << " " << row[1] << " " << row[2] << "]";
      for (int k = j; k < axes.count; ++k) axis(k) = axis(k + 1);
      axes.count = static_cast<int16_t>(axes.count - 1);
    }
  }

  ReducedLattice lattice;
  LatticeRowList rowOrder = tableLatticeRows();  // the order the search starts from
  bool sortRowsByLength = false;
  float tan2 = 0;
  MetricTensor reducedMetric;
  CellParameters reducedCell;
  AxisSet axes;
  AngleRange angles;
  float figureOfMerit = 0;
  ConventionalAxes conventional;
  ReductionGuard guard;
  CellAnalysis record;
};

}  // namespace durnix::symmetry_testing
