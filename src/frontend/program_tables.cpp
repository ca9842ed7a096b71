// The console program's start of the tables and its loading of the built-in test sets.
#include "frontend/program_tables.h"

namespace durnix {

// Prepares the parts of ProgramState that a run starts from: the carry-over of the analyses, the
// centring index and, for tests, the cell with its expected result. latticeIndex is the stored
// form of the centring, and letters are converted to and from it here. In a full test run
// testsRemaining alone decides which record readTestSet loads.
void loadTables(ProgramState& state, Console& console) {
  console.moveTo(24, 1);
  console.setColour(20);
  console.print("LOADING DATA");
  state.carry = CarryOver::initial();
}

void lookUpLatticeSymbol(ProgramState& state) {
  const std::optional<Centring> centring = centringOfLetter(state.latticeText);
  state.latticeIndex = static_cast<int16_t>(centring.value_or(Centring::P));
}

std::string_view latticeLetter(const ProgramState& state) {
  return centringLetter(static_cast<Centring>(state.latticeIndex));
}

std::string paddedTestLabel(const TestDataSet& record) {
  std::string label = record.label;
  if (label.size() < 64) label.append(64 - label.size(), ' ');
  return label;
}

void readTestSet(ProgramState& state) {
  if (state.testsRemaining > 0) {
    // With 20 sets, 20 remaining gives set 1 and 1 remaining gives set 20.
    state.testNumber = static_cast<int16_t>(state.testCount - state.testsRemaining + 1);
  }
  // Numbers below 1 name no record, so the cell and the expectations stay as they were.
  if (state.testNumber < 1) return;
  const TestDataSet& record = testRecord(state.testNumber);
  state.testLabel = paddedTestLabel(record);
  state.workCell = cellFromText(record.cell);
  state.latticeIndex = storedInt(record.latticeIndex);
  state.expectedCell = cellFromText(record.expected);
  state.expectedSystemLetter = record.systemLetter;
  state.expectedLatticeIndex = storedInt(record.expectedLatticeIndex);
}

}  // namespace durnix
