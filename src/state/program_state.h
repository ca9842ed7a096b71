// The one record of program state, made by main and passed by reference to every procedure.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "state/numbers.h"
#include "state/types.h"

namespace durnix {

struct ProgramState {
  // Cells.
  CellParameters workCell, inputCell, reducedCell;
  float workVolume = 0, inputVolume = 0, reducedVolume = 0;

  // Centring.
  int16_t latticeIndex = 0;  // 1 P, 2 I, 3 R, 4 F, 5 A, 6 B, 7 C, 8 X
  std::string latticeText;
  std::string inputLatticeLetter, reducedLatticeLetter;

  // Criteria (degrees).
  float axisCriterion = 0, experimentalError = 0;
  float activeCriterion = 0, activeError = 0;
  float criterionTan2 = 0;
  float degToRad = 0;

  // Modes.
  int16_t debugMode = 0;
  int16_t hardCopy = 0;  // -1 never opened, 1 open
  std::string listFileName;
  int16_t fileRunPending = 0;

  // Cell loop over stored matrices loopBase+1 .. loopLast.
  int16_t determinantLimit = 0;
  std::string loopLabel;
  int16_t loopBase = 0, loopIndex = 0, loopLast = 0, loopCellCount = 0;
  int16_t determinantClass = 0;

  // Built-in tests.
  int16_t testCount = 0, testNumber = 0, testsRemaining = 0, testPassCount = 0;
  std::string testLabel;
  CellParameters expectedCell;
  std::string expectedSystemLetter, expectedLatticeLetter;
  int16_t expectedLatticeIndex = 0;

  // Matrices.
  TransformMatrix userMatrix, cellTransform, savedTransform, transformInverse;

  // Geometry.
  MetricTensor metric, inputMetric, reciprocalMetric;
  Matrix3 orthoMatrix;  // columns: Cartesian components of a, b, c
  Matrix3 fracMatrix;   // F = O^-1, lower triangular; only its six non-zero elements are used
  std::array<float, 3> rowCartesian{};

  // Reduction.
  int16_t reductionStepCount = 0;

  // Tables (working copies; some entries change at run time).
  CellMatrixTable cellMatrixTable{};
  LatticeRowList latticeRows{};
  LatticeLetters latticeLetters{};

  // Axes.
  AxisList axisList{};
  int16_t axisCount = 0, axesFound = 0;
  std::array<std::array<float, 10>, 38> rowGeometry{};  // rows 1..37, values 1..9
  std::array<float, 38> rowLength{};                    // rows 1..37
  float maxAxisAngle = 0, minAxisAngle = 0;
  Matrix3 axisUnitVectors;

  // Result.
  std::string systemName, systemLetter, symmetryVerdict, testVerdict;
  float conventionalVolume = 0, figureOfMerit = 0;
  int16_t resultReported = 0, dropStep = 0;

  // The conventional axes of a classification pass live in the work slot of the table.
  TransformMatrix& axisMatrix() { return cellMatrixTable[128]; }
  const TransformMatrix& axisMatrix() const { return cellMatrixTable[128]; }
};

}  // namespace durnix
