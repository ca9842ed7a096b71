// The display of the cell, user matrix and criteria that the next run would use.
#include "report/current_values.h"

#include "report/status_header.h"

namespace durnix {

// Takes the status values from the state, so that a caller needs only the state and a console.
void showUserStatusHeader(const ProgramState& state, Console& console) {
  showStatusHeader(console, state.loop, state.axisCriterion, state.experimentalError,
                   state.loopCellCount(), state.determinantLimit, state.hardCopy, state.debugMode);
}

void showCurrentValues(const ProgramState& state, Console& console) {
  // Moves to an absolute position for each line, so the order of the calls does not affect the
  // layout.
  auto lineAt = [&](int row, int column, const char* text) {
    console.moveTo(row, column);
    console.print(text);
    console.lineBreak();
  };
  console.clear();
  console.setColour(14);
  lineAt(3, 20, "CURRENT LATTICE PARAMETER VALUES");
  lineAt(4, 20, "================================");
  const CellParameters& cell = state.inputCell;
  struct Value {
    const char* label;
    float value;
    const char* picture;
  };
  const Value values[] = {
      {"    A = ", cell.a, "####.###"},    {"    B = ", cell.b, "####.###"},
      {"    C = ", cell.c, "####.###"},    {"ALPHA = ", cell.alpha, "#####.##"},
      {" BETA = ", cell.beta, "#####.##"}, {"GAMMA = ", cell.gamma, "#####.##"}};
  // The six values fill rows 5 to 10, and the lattice line below has the fixed row 11. Another
  // entry in the table would run into it.
  int row = 5;
  for (const Value& v : values) {
    console.moveTo(row++, 28);
    console.print(v.label);
    console.printUsing(v.picture, v.value);
    console.lineBreak();
  }
  console.moveTo(11, 26);
  console.print("LATTICE =        ");
  // Without a last centring the label stands alone.
  if (state.lastCentring) console.print(centringLetter(*state.lastCentring));
  console.lineBreak();
  // An empty optional compares unequal to X, so the matrix is also left out when no centring is
  // set.
  if (state.lastCentring == Centring::X) {
    lineAt(7, 60, "X-MATRIX");
    lineAt(8, 60, "========");
    for (int r = 1; r <= 3; ++r) {
      // Rows 9 to 11, just under the heading and to the right of the cell values. The indices
      // start at 1 because userMatrix(r, c) counts from 1. Three fields of six characters from
      // column 55 reach column 72.
      console.moveTo(8 + r, 55);
      for (int c = 1; c <= 3; ++c) console.printUsing("###.##", state.userMatrix(r, c));
      console.lineBreak();
    }
  }
  lineAt(13, 27, "CURRENT CRITERIA");
  lineAt(14, 27, "================");
  showUserStatusHeader(state, console);
  // The prompt gets its own position, so it does not depend on where the status header leaves the
  // cursor. The colour changes only now, after everything above has been printed.
  console.moveTo(22, 1);
  console.setColour(4);
  console.print("Select D-option to Enter Lattice Parameters (or a blank to use");
  console.print(" current values)");
  console.lineBreak();
}

}  // namespace durnix
