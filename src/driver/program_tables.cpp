// The console program's copies of the tables and its loading of the built-in test sets.
#include "driver/program_tables.h"

#include <array>

#include "tables/matrix_table.h"

namespace durnix {
namespace {

// Fills the program state with the lookup tables and, for test runs, with one test record at a
// time. loadTables has to run first, because lookUpLatticeSymbol and readTestSet both read the
// latticeLetters it fills.
constexpr std::array<const char*, 16> kLetters = {"P", "I", "R", "F", "A", "B", "C", "X",
                                                  "p", "i", "r", "f", "a", "b", "c", "x"};

}  // namespace

void loadTables(ProgramState& state, Console& console) {
  console.moveTo(24, 1);
  console.setColour(20);
  console.print("LOADING DATA");
  state.latticeRows = tableLatticeRows();
  for (int n = 1; n <= 127; ++n) state.cellMatrixTable[static_cast<size_t>(n)] = storedMatrix(n);
  // The state's letters count from 1, so kLetters[0] goes to slot 1 and slot 0 is not written.
  for (size_t k = 0; k < kLetters.size(); ++k) state.latticeLetters[k + 1] = kLetters[k];
}

void lookUpLatticeSymbol(ProgramState& state) {
  state.latticeIndex = 1;
  for (int16_t k = 1; k <= 16; ++k) {
    if (state.latticeText == state.latticeLetters[static_cast<size_t>(k)]) state.latticeIndex = k;
  }
  // The lower-case letters repeat the upper-case order eight places on: "f" matches at 12 and
  // becomes 4, the index of "F".
  if (state.latticeIndex > 8) state.latticeIndex = static_cast<int16_t>(state.latticeIndex - 8);
}

std::string paddedTestLabel(const TestDataSet& record) {
  std::string label = record.label;
  // A label longer than 64 characters is kept whole, not cut.
  if (label.size() < 64) label.append(64 - label.size(), ' ');
  return label;
}

void readTestSet(ProgramState& state) {
  // With testCount 10, testsRemaining 10 selects record 1 and testsRemaining 1 selects record 10.
  // At 0 the testNumber already set is used.
  if (state.testsRemaining > 0) {
    state.testNumber = static_cast<int16_t>(state.testCount - state.testsRemaining + 1);
  }
  // The records are read one after the other; the fields of record testNumber remain.
  for (int n = 1; n <= state.testNumber; ++n) {
    const TestDataSet& record = testRecord(n);
    state.testLabel = paddedTestLabel(record);
    state.workCell = cellFromText(record.cell);
    state.latticeIndex = storedInt(record.latticeIndex);
    state.expectedCell = cellFromText(record.expected);
    state.expectedSystemLetter = record.systemLetter;
    state.expectedLatticeIndex = storedInt(record.expectedLatticeIndex);
  }
  state.expectedLatticeLetter =
      state.latticeLetters[static_cast<size_t>(state.expectedLatticeIndex)];
}

}  // namespace durnix
