// The console program's record: the cell and settings of the next run, the modes, the test
// run, and what one analysis carries over to the next. Results are not kept here: the run
// loop hands each one as a value to the reports, which print it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "state/types.h"

namespace durnix {

struct ProgramState {
  // The cell of the next run, and the cell of the last run (offered as the default).
  CellParameters workCell, inputCell;

  // Centring: the symbol as typed or read, and the centring it names (1 P, 2 I, 3 R, 4 F,
  // 5 A, 6 B, 7 C, 8 X).
  int16_t latticeIndex = 0;
  std::string latticeText;
  // The centring of the last cell run; empty before the first run.
  std::optional<Centring> lastCentring;

  // Criteria (degrees): the user's, and those in force for the run in hand.
  float axisCriterion = 0, experimentalError = 0;
  float activeCriterion = 0, activeError = 0;

  // Modes.
  int16_t debugMode = 0;
  int16_t hardCopy = 0;  // -1 never opened, 1 open
  std::string listFileName;
  int16_t fileRunPending = 0;

  // The cell loop: the stored matrices of the loop up to the determinant limit
  // (storedMatrixRange); loopIndex is the stored matrix in hand.
  CellLoop loop = CellLoop::none;
  int16_t determinantLimit = 0;
  int16_t loopIndex = 0;

  // Built-in tests.
  int16_t testCount = 0, testNumber = 0, testsRemaining = 0, testPassCount = 0;
  std::string testLabel;
  CellParameters expectedCell;
  std::string expectedSystemLetter;
  int16_t expectedLatticeIndex = 0;

  // The user matrix of centring X.
  TransformMatrix userMatrix;

  // What one stored matrix's analysis leaves for the next: the order of the lattice rows and
  // the conventional axes of the last classification pass shown.
  CarryOver carry;

  // The number of stored matrices in the cell loop.
  int16_t loopCellCount() const {
    const StoredMatrixRange range = storedMatrixRange(loop, determinantLimit);
    return static_cast<int16_t>(range.last - range.first + 1);
  }
};

}  // namespace durnix
