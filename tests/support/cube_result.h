// A started program holding a result ready to report: the primitive cube of edge 10, and
// axes set by hand for the tables that show them.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "state/program_state.h"
#include "support/started_program.h"

namespace durnix::test_support {

// A matrix from its nine elements, row by row.
inline Matrix3 matrixOf(std::initializer_list<float> rowByRow) {
  Matrix3 m;
  size_t k = 0;
  for (float value : rowByRow) m.element[k++] = value;
  return m;
}

// The state as the run loop has it after the result of the primitive cubic cell of edge 10:
// identity matrices, no axes, no cell loop, criterion 1.
struct CubeResult : StartedProgram {
  CubeResult() {
    const CellParameters cube{10, 10, 10, 90, 90, 90};
    state.inputLatticeLetter = "P";
    state.inputCell = state.reducedCell = state.workCell = cube;
    state.inputVolume = state.reducedVolume = state.conventionalVolume = 1000;
    state.reducedLatticeLetter = "P";
    state.systemLetter = "c";
    state.latticeText = "P";
    state.testVerdict = "      ";
    state.cellTransform = state.transformInverse = TransformMatrix::identity();
    state.symmetryVerdict = "metrically";
    state.systemName = "cubic        ";
    state.figureOfMerit = 0;
    state.axisCount = 0;
  }

  // Axis i of the list from its direct and reciprocal rows, length, index product,
  // deviation, partner count and angles to the axes 1..n.
  void setAxis(int i, std::array<float, 3> direct, std::array<float, 3> reciprocal, float length,
               float product, float delta, float partners, std::vector<float> angles) {
    TwoFoldAxis& axis = state.axisList[static_cast<size_t>(i)];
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
    state.axisCount = 3;
    state.axesFound = 3;
  }
};

}  // namespace durnix::test_support
