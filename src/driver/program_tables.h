// The console program's copies of the tables and its loading of the built-in test sets.
#pragma once

#include <string>

#include "console/console.h"
#include "state/program_state.h"
#include "tables/test_data.h"

namespace durnix {

// Fills the working tables of the state from the core's tables, showing "LOADING DATA".
void loadTables(ProgramState& state, Console& console);

// Sets latticeIndex (1..8) from latticeText; any text that is no lattice letter gives P.
void lookUpLatticeSymbol(ProgramState& state);

// The label of a record padded with blanks to 64 characters.
std::string paddedTestLabel(const TestDataSet& record);

// Loads test set testNumber (in a full test run first testNumber := testCount -
// testsRemaining + 1) into workCell, latticeIndex, testLabel and the expectations.
void readTestSet(ProgramState& state);

}  // namespace durnix
