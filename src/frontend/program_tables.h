// The console program's start of the tables and its loading of the built-in test sets.
#pragma once

#include <string>

#include "console/console.h"
#include "state/program_state.h"
#include "tables/test_data.h"

namespace durnix {

// Shows "LOADING DATA" and starts the carry-over of the analyses from the core's tables: the
// lattice rows in table order.
void loadTables(ProgramState& state, Console& console);

// Sets latticeIndex (1..8) from latticeText; any text that is no lattice letter gives P.
void lookUpLatticeSymbol(ProgramState& state);

// The letter of the centring latticeIndex names ("P" .. "X").
std::string_view latticeLetter(const ProgramState& state);

// The label of a record padded with blanks to 64 characters.
std::string paddedTestLabel(const TestDataSet& record);

// Loads test set testNumber (in a full test run first testNumber := testCount -
// testsRemaining + 1) into workCell, latticeIndex, testLabel and the expectations.
void readTestSet(ProgramState& state);

}  // namespace durnix
