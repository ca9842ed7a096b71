// The console program's record: the cell and settings of the next run, the modes, the test
// run, and the result on show, which the reports read. The analysis works on its own record.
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
  float inputVolume = 0, reducedVolume = 0;

  // Centring.
  int16_t latticeIndex = 0;  // 1 P, 2 I, 3 R, 4 F, 5 A, 6 B, 7 C, 8 X
  std::string latticeText;
  std::string inputLatticeLetter, reducedLatticeLetter;

  // Criteria (degrees).
  float axisCriterion = 0, experimentalError = 0;
  float activeCriterion = 0, activeError = 0;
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

  // Matrices: the user matrix, and the transformation of the result shown and its inverse.
  TransformMatrix userMatrix, cellTransform, transformInverse;

  // Tables (copies of the core's; the row order and the axis slot 128 carry over from one
  // analysis to the next).
  CellMatrixTable cellMatrixTable{};
  LatticeRowList latticeRows{};
  LatticeLetters latticeLetters{};

  // Axes.
  AxisList axisList{};
  int16_t axisCount = 0, axesFound = 0;
  std::array<float, 38> rowLength{};  // rows 1..37 of the reduced cell shown
  Matrix3 axisUnitVectors;            // carried over to the next analysis with axisMatrix()

  // Result.
  std::string systemName, systemLetter, symmetryVerdict, testVerdict;
  float conventionalVolume = 0, figureOfMerit = 0;
  int16_t resultReported = 0;

  // The conventional axes of the last classification pass shown live in slot 128.
  TransformMatrix& axisMatrix() { return cellMatrixTable[128]; }
  const TransformMatrix& axisMatrix() const { return cellMatrixTable[128]; }
};

}  // namespace durnix
