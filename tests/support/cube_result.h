// A started program and a result ready to report: the primitive cube of edge 10, and axes set
// by hand for the tables that show them.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "report/result_report.h"
#include "support/started_program.h"
#include "support/values.h"

namespace durnix::test_support {

// The result of the primitive cubic cell of edge 10 as the run loop hands it to the reports:
// identity matrices, no axes, no cell loop, criterion 1; the state as that run left it.
struct CubeResult : StartedProgram {
  CubeResult() {
    const CellParameters cube{10, 10, 10, 90, 90, 90};
    state.inputCell = cube;
    state.lastCentring = view.inputCentring = Centring::P;
    view.userMatrix = state.userMatrix;
    view.inputCell = view.reducedCell = cube;
    view.inputVolume = view.reducedVolume = 1000;
    view.criterion = state.activeCriterion;
    view.rows = state.carry.rows;
    ClassificationResult& result = view.result;
    result.system = CrystalSystem::cubic;
    result.centring = Centring::P;
    result.cell = cube;
    result.volume = 1000;
    result.transform = result.inverse = TransformMatrix::identity();
    result.verdict = Verdict::metric;
    result.figureOfMerit = 0;
  }

  // Axis i (1..) of the result from its direct and reciprocal rows, length, index product,
  // deviation, partner count and angles to the axes 1..n.
  void setAxis(int i, std::array<float, 3> direct, std::array<float, 3> reciprocal, float length,
               float product, float delta, float partners, std::vector<float> angles) {
    std::vector<TwoFoldAxis>& axes = view.result.axes;
    if (axes.size() < static_cast<size_t>(i)) axes.resize(static_cast<size_t>(i), TwoFoldAxis{});
    TwoFoldAxis& axis = axes[static_cast<size_t>(i - 1)];
    axis.direct = direct;
    axis.reciprocal = reciprocal;
    axis.deviation = delta;
    axis.length = length;
    axis.indexProduct = product;
    axis.partners = partners;
    for (size_t j = 0; j < angles.size(); ++j) axis.angles[j] = angles[j];
  }

  // The three axes of the orthorhombic cell a = 5, b = 6, c = 7 at right angles.
  void setOrthorhombicAxes() {
    setAxis(1, {1, 0, 0}, {1, 0, 0}, 5, 1, 0, 2, {0, 90, 90});
    setAxis(2, {0, 1, 0}, {0, 1, 0}, 6, 1, 0, 2, {90, 0, 90});
    setAxis(3, {0, 0, 1}, {0, 0, 1}, 7, 1, 0, 2, {90, 90, 0});
    view.result.axes.resize(3);
    view.axesFound = 3;
  }

  ResultView view;
};

}  // namespace durnix::test_support
