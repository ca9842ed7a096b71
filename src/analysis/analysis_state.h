// The working record of one analysis: the cell in hand through every stage of the core.
//
// Each call of the core has a record of its own; the shared tables are read only.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/analysis.h"
#include "state/numbers.h"
#include "state/types.h"
#include "tables/matrix_table.h"

namespace durnix {

struct AnalysisState {
  // Criteria (degrees) and the stored degree-to-radian factor.
  float activeCriterion = 1.0f, activeError = 0.1f;
  float criterionTan2 = 0;
  float degToRad = stored(std::atan(1.0) / 45.0);

  // The cell in hand and its centring.
  CellParameters workCell;
  float workVolume = 0;
  int16_t latticeIndex = 1;  // 1 P, 2 I, 3 R, 4 F, 5 A, 6 B, 7 C, 8 X
  int16_t loopIndex = kIdentityMatrix;

  // Matrices.
  TransformMatrix userMatrix = TransformMatrix::identity();
  TransformMatrix cellTransform, savedTransform, transformInverse;

  // Geometry.
  MetricTensor metric, inputMetric, reciprocalMetric;
  Matrix3 orthoMatrix;  // columns: Cartesian components of a, b, c
  Matrix3 fracMatrix;   // F = O^-1, lower triangular; only its six non-zero elements are used
  std::array<float, 3> rowCartesian{};

  // Reduction: the applications counted by the guard, and the step matrices 3..7 that the
  // reduction fills before it applies them.
  int16_t reductionStepCount = 0;
  std::array<TransformMatrix, 8> stepMatrix{};

  // Lattice rows 1..37 in the order of the search (sorted by length in listing mode).
  LatticeRowList latticeRows{};
  bool sortRowsByLength = false;
  std::array<std::array<float, 10>, 38> rowGeometry{};  // rows 1..37, values 1..9
  std::array<float, 38> rowLength{};                    // rows 1..37

  // Axes. A slot is cleared when the search fills it; slots above axisCount are never read,
  // so the list is left uninitialised until then.
  AxisList axisList;
  int16_t axisCount = 0, axesFound = 0;
  float maxAxisAngle = 0, minAxisAngle = 0;
  Matrix3 axisUnitVectors;
  TransformMatrix axisMatrixSlot;  // the conventional axes of a classification pass

  // The classification pass in hand.
  CrystalSystem system = CrystalSystem::triclinic;
  Centring latticeText = Centring::P;
  Verdict symmetryVerdict = Verdict::metric;
  float figureOfMerit = 0;
  int16_t resultReported = 0, dropStep = 0;
  bool resultLeftOut = false;  // the pass's result forms no Bravais lattice

  // Where the results go; with recordSteps also the reduction steps and the passes.
  CellAnalysis* record = nullptr;
  bool recordSteps = false;
  bool firstResultOnly = false;

  // Axes 1..axisCount, as a record keeps them.
  std::vector<TwoFoldAxis> axesInUse() const {
    if (axisCount <= 0) return {};
    return {axisList.begin() + 1, axisList.begin() + 1 + axisCount};
  }

  TransformMatrix& axisMatrix() { return axisMatrixSlot; }
  const TransformMatrix& axisMatrix() const { return axisMatrixSlot; }

  // Table matrix n: the step matrices and the axis slot from this record, the rest from
  // the shared table.
  const TransformMatrix& tableMatrix(int n) const {
    if (n == kAxisMatrixSlot) return axisMatrixSlot;
    if (n >= 3 && n <= 7) return stepMatrix[static_cast<size_t>(n)];
    return storedMatrix(n);
  }
};

}  // namespace durnix
