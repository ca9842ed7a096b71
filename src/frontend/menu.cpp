// The option menu: waits for one key between runs and carries out the option.
#include "frontend/menu.h"

#include <cctype>

#include "frontend/data_entry.h"
#include "frontend/help.h"
#include "frontend/options.h"
#include "frontend/program_tables.h"
#include "report/current_values.h"

namespace durnix {
namespace {

// Shows "WORKING" over the menu line and clears the test state before a run.
void prepareRun(ProgramState& state, Console& console) {
  console.moveTo(24, 1);
  console.setColour(20);
  // The 7 letters and 71 blanks make 78 characters, enough to cover the last visible letter of the
  // menu line.
  console.print("WORKING" + std::string(71, ' '));
  state.testPassCount = 0;
  state.testNumber = 0;
  state.testLabel.clear();
  state.expectedCell = CellParameters{};
}

void wrongOption(const ProgramState& state, Console& console) {
  console.clear();
  showCurrentValues(state, console);
  console.moveTo(20, 17);
  console.setColour(7);
  console.print("Wrong or no option selected, try again !");
  console.lineBreak();
}

}  // namespace

void optionMenu(ProgramState& state, Console& console) {
  while (true) {
    // Reloaded on every pass because testOption overwrites both active values. After a refused
    // test number the user's own settings are back, and values changed by the C option take effect
    // here.
    state.activeCriterion = state.axisCriterion;
    state.activeError = state.experimentalError;
    console.setColour(4);
    std::string key;
    if (state.fileRunPending == 0) {
      console.moveTo(24, 1);
      console.print("H = Help, C = Crit, D = Data, L = List,");
      console.print(" S = Super, T = Test, U = sUb, Q = Quit ");
      key = console.pollKey();
    } else {
      key = " ";
      // Cleared at once so that the simulated blank key starts one run only; the next pass waits
      // for a real key.
      state.fileRunPending = 0;
    }
    console.setColour(15);
    // Anything but a single character becomes '\0' and so ends in the default branch. The cast is
    // needed because toupper is undefined for negative char values.
    const char option = key.size() == 1
                            ? static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])))
                            : '\0';
    switch (option) {
      case 'H':
        showHelp(state, console);
        break;
      case 'C':
        criteriaOption(state, console);
        break;
      case ' ':
        prepareRun(state, console);
        state.workCell = state.inputCell;
        // The text is rebuilt from latticeIndex so that both name the same centring when the input
        // cell is run again.
        state.latticeText = latticeLetter(state);
        return;
      case 'D':
        // Done before the entry, so the test fields are cleared even when the user aborts with a
        // negative a.
        prepareRun(state, console);
        if (enterLatticeData(state, console)) return;
        break;
      case 'L':
        listingOption(state, console);
        break;
      case 'S':
        superCellOption(state, console);
        break;
      case 'T':
        if (testOption(state, console)) return;
        break;
      case 'U':
        subCellOption(state, console);
        break;
      case 'Q':
        quitOption(state, console);
        break;
      default:
        wrongOption(state, console);
        break;
    }
  }
}

}  // namespace durnix
