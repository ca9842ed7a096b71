// The criteria and mode options of the menu: C, L, S, U, T and Q.
#include "frontend/options.h"

#include "console/program_exit.h"
#include "frontend/program_tables.h"
#include "report/current_values.h"
#include "report/status_header.h"
#include "tables/test_data.h"

namespace durnix {
namespace {

// Carries out the menu options by explaining them on the screen and writing the user's choice into
// the shared ProgramState, where it stays for later runs. Numeric criteria and limits outside
// their range are replaced by a default, not asked again. The S and U options share
// askDeterminantLimit and, like full test runs with -1 or -2, set their loop through setCellLoop.
// The T option also loads a test set through readTestSet, and Q leaves by an exception.
void printLines(Console& console, std::initializer_list<const char*> lines) {
  for (const char* line : lines) {
    console.print(line);
    console.lineBreak();
  }
}

// "label:[" in red, the default in white, then a number read in red after "]" or "])".
double askNumber(Console& console, const char* label, const char* shownDefault,
                 const char* closing) {
  console.setColour(4);
  console.print(label);
  console.setColour(7);
  // The default is display text only and is never returned from here. The caller has to turn an
  // unusable answer into the same value, as setCellLoop turns 0 into the 1 shown by
  // askDeterminantLimit.
  console.print(shownDefault);
  console.setColour(4);
  return console.readNumber(closing);
}

// The end of the S and U screens: the status header, the determinant limit asked at row
// 23 and rounded to a whole number, the cell loop set from it, the current values shown.
void askDeterminantLimit(ProgramState& state, Console& console, bool super, const char* label) {
  showUserStatusHeader(state, console);
  console.moveTo(23, 1);
  const double limit = askNumber(console, label, "1", "])");
  // No range check is needed at this point: setCellLoop changes answers such as 0 or 5 to 1.
  setCellLoop(state, super, storedInt(limit));
  showCurrentValues(state, console);
}

}  // namespace

// Sets axisCriterion (above 0, up to 5) and experimentalError (above 0, up to 1). The sign of the
// first answer doubles as the debug switch.
void criteriaOption(ProgramState& state, Console& console) {
  console.clear();
  console.moveTo(2, 1);
  console.print("The program searches for 2-fold axes of the reduced lattice with ");
  console.print("the property");
  console.lineBreak();
  console.print("of coinciding direct and reciprocal lattice vectors. In view of ");
  console.print("experimental");
  console.lineBreak();
  printLines(console, {"error, a small angular range of coincidence should be considered."});
  console.print("The corresponding parameter may be set to a value as critical as ");
  console.print("the assumed");
  console.lineBreak();
  console.print("maximum experimental error or to a somewhat higher angle to catch");
  console.print(" cases of");
  console.lineBreak();
  console.print("pseudo-symmetry and possible twinning.");
  console.print(" (Maximum allowed value = 5 degrees)");
  console.lineBreak();
  console.lineBreak();
  console.print("The symmetry of a cell based on coincidence angles less than the ");
  console.print(" Exp. Error is");
  console.lineBreak();
  console.print("marked as metrical, otherwise pseudo. FOM indicates the poorest");
  console.print(" fit (Degrees).");
  console.lineBreak();
  console.setColour(14);
  console.print("Note: Metrical symmetry may be accidental; the actual symmetry");
  console.print(" may be a");
  console.lineBreak();
  console.print("sub-group of it.(e.g. subgroups of hexagonal may be o,m or a)");
  console.lineBreak();
  console.setColour(15);
  showUserStatusHeader(state, console);

  console.moveTo(23, 1);
  state.axisCriterion = stored(
      askNumber(console, "Maximum Angle between Direct and Reciprocal axes(deg.):[", "1.0", "]"));
  // The sign has to be removed before the range check, or a debug request of -2 would be reset to
  // 1. As it stands, -2 gives criterion 2 with debug on, -7 gives 1 with debug on, and 0 gives 1
  // with debug off.
  if (state.axisCriterion < 0) {
    state.axisCriterion = -state.axisCriterion;
    state.debugMode = 1;
  } else {
    state.debugMode = 0;
  }
  if (state.axisCriterion <= 0 || state.axisCriterion > 5) state.axisCriterion = 1.0f;
  showUserStatusHeader(state, console);

  console.moveTo(23, 1);
  // The first question, its default and the closing bracket take 60 columns; 65 blanks remove them
  // together with a short typed answer before the second question reuses the row.
  console.print(std::string(65, ' '));
  console.lineBreak();
  console.moveTo(23, 28);
  state.experimentalError = stored(askNumber(console, "Experimental Error(degree):[", "0.1", "]"));
  // A negative answer has no special meaning here and falls back to 0.1 like zero or a value above
  // 1.
  if (state.experimentalError <= 0 || state.experimentalError > 1) {
    state.experimentalError = 0.1f;
  }
  showCurrentValues(state, console);
}

void listingOption(ProgramState& state, Console& console) {
  state.listFileName = kListFileName;
  // A negative hardCopy means that no listing has been created yet. Setting it to 1 keeps a second
  // L from creating the file again, and quitOption uses the same value to decide whether to name
  // the file.
  if (state.hardCopy < 0) {
    console.createListing(state.listFileName);
    state.hardCopy = 1;
  }
  showCurrentValues(state, console);
  console.moveTo(1, 1);
  console.setColour(15);
  console.print("A Hard-copy of the following calculations will be written to");
  console.lineBreak();
  console.print("the file:");
  console.nextZone();
  console.print(state.listFileName);
  console.lineBreak();
}

void setCellLoop(ProgramState& state, bool super, int16_t limit) {
  if (limit < 1 || limit > 4) limit = 1;
  state.determinantLimit = limit;
  state.loop = super ? CellLoop::super : CellLoop::sub;
  // Comes last because the range depends on both the mode and the corrected limit. The loop
  // therefore starts at the first matrix of the chosen set, whatever index an earlier run had
  // reached.
  state.loopIndex = static_cast<int16_t>(storedMatrixRange(state.loop, limit).first);
}

void superCellOption(ProgramState& state, Console& console) {
  // Switches the mode with limit 1 before anything is asked, so the status header drawn ahead of
  // the question is given the new mode and not the previous loop.
  setCellLoop(state, true, 1);
  console.clear();
  console.print("This option allows the search for symmetry in Super-cells (see ");
  console.print("Tarvelo,");
  console.lineBreak();
  printLines(console, {"J.Appl.Cryst. 9,(1976),491). The program contains 7 matrices with"});
  console.print("determinant 2, ");
  console.print("13 with determinant 3  and 35 with determinant 4 to be ");
  console.lineBreak();
  printLines(console, {"applied on the primitive cell before reduction."});
  console.print("This option may be used to identify cases with possibly missed");
  console.print(" subcell");
  console.lineBreak();
  printLines(console, {"reflections or to identify possible twin-laws."});
  askDeterminantLimit(state, console, true,
                      "Determinant of SuperCell Transformation =(1,2,3 or 4):[");
}

void subCellOption(ProgramState& state, Console& console) {
  setCellLoop(state, false, 1);
  console.clear();
  printLines(console,
             {"This option allows the search for symmetry in Sub cells (see ",
              "Tarvelo, J.Appl.Cryst. 9,(1976),491). The program contains 7",
              "matrices with determinant 1/2, 13 with determinant 1/3 and ",
              "35 with determinant 1/4 to be applied on the primitive cell", "before reduction."});
  // The answer is the inverse of the determinant: 3 stands for 1/3 and is stored as the limit 3,
  // with only the loop mode telling it from a super-cell limit of 3.
  askDeterminantLimit(state, console, false,
                      "1/Determinant of SubCell Transformation =(1,2,3 or 4):[");
}

bool testOption(ProgramState& state, Console& console) {
  // Tests run with fixed criteria. Only the active pair is changed, so the user's axisCriterion
  // and experimentalError survive and optionMenu copies them back on its next pass.
  state.activeCriterion = 2.0f;
  state.activeError = 0.05f;
  console.clear();
  console.setColour(14);
  console.moveTo(12, 19);
  console.print(" Criteria used in this test-run");
  console.moveTo(13, 19);
  console.print(" ==============================");
  showStatusHeader(console, state.loop, state.activeCriterion, state.activeError,
                   state.loopCellCount(), state.determinantLimit, state.hardCopy, state.debugMode);
  console.moveTo(1, 1);
  console.setColour(15);
  console.print("The program contains");
  console.printNumber(state.testCount);
  console.print(" testdata sets from which one");
  console.print(" may be choosen.");
  console.lineBreak();
  console.print("A return or 0 gives a full test for all sets ( -1 in addition ");
  console.print("loops over all");
  console.lineBreak();
  printLines(console, {"supercells , -2 over all subcells and -3 pre-aborts)."});
  console.print("(At the end of the test(run) the number 1 or ");
  console.printNumber(state.testCount);
  console.print(" should appear in the");
  console.lineBreak();
  printLines(console, {"upper right corner).", ""});
  state.testNumber =
      storedInt(askNumber(console, "                          Testnumber:[", "0", "]"));

  if (state.testNumber < -2 || state.testNumber > state.testCount) {
    // -3 is the documented way out and just shows the current values; other numbers outside the
    // range get a message. Both return false, which keeps the menu running.
    if (state.testNumber == -3) {
      console.clear();
      showCurrentValues(state, console);
    } else {
      console.lineBreak();
      console.setColour(15);
      console.print(" No Test Data for this number!");
      console.lineBreak();
    }
    return false;
  }
  state.testPassCount = 0;
  console.clear();
  // Zero, -1 and -2 ask for a full run, counted down through testsRemaining. A single test number
  // skips this block and so keeps the cell loop chosen earlier with S or U.
  if (state.testNumber <= 0) {
    state.testsRemaining = state.testCount;
    if (state.testNumber == -1) {
      setCellLoop(state, true, 4);
    } else if (state.testNumber == -2) {
      setCellLoop(state, false, 4);
    } else {
      // No cell loop: the identity only.
      state.determinantLimit = 1;
      state.loop = CellLoop::none;
      state.loopIndex = static_cast<int16_t>(storedMatrixRange(state.loop, 1).first);
    }
  }
  // Has to follow the tests for -1 and -2, because in a full run it replaces testNumber by the
  // number of the first set.
  readTestSet(state);
  return true;
}

void quitOption(const ProgramState& state, Console& console) {
  console.clear();
  if (state.hardCopy == 1) {
    console.moveTo(5, 21);
    console.print("Hard-Copy Listing on: " + state.listFileName);
    console.lineBreak();
  }
  console.moveTo(13, 26);
  console.print(" End of program Durnix");
  console.lineBreak();
  // The exception carries control out of the endless loop in optionMenu and fulfils the
  // [[noreturn]] promise of the declaration.
  throw ProgramEnd{0};
}

}  // namespace durnix
