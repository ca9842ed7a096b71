// The 52 built-in test sets and the reader that loads one of them into the state.
#pragma once

#include "state/program_state.h"
#include "state/types.h"

namespace durnix {

constexpr int kTestCount = 52;

// Record n (1..53; 53 is the end marker that is never loaded).
const TestDataSet& testRecord(int n);

// The label of a record padded with blanks to 64 characters.
std::string paddedTestLabel(const TestDataSet& record);

// Loads test set testNumber (in a full test run first testNumber := testCount -
// testsRemaining + 1) into workCell, latticeIndex, testLabel and the expectations.
void readTestSet(ProgramState& state);

}  // namespace durnix
