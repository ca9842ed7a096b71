// The D option: entry of the lattice parameters, the centring symbol and the X matrix.
#include "frontend/data_entry.h"

#include <cmath>

#include "frontend/program_tables.h"
#include "report/current_values.h"

namespace durnix {
namespace {

// Fills workCell from a question-and-answer screen and reports whether a run may follow. A fixed
// table drives six numeric questions; the Kind of each row picks both its range check and its rule
// for falling back on the value in inputCell. A negative first edge ends the entry at once. After
// the numbers come the centring letter and, for index 8 only, the nine elements of userMatrix,
// which must pass a determinant check. inputCell is only read here, as the source of the defaults.
enum class Kind { firstEdge, edge, angle };

// The member pointer lets one row serve two cells: the default is shown from inputCell through it,
// and the answer is written to workCell through it.
struct Prompt {
  int row, column;
  const char* label;
  const char* picture;
  Kind kind;
  float CellParameters::*field;
};

// Row order is the order of asking, and only the first row can abort the entry. The columns differ
// so that the brackets line up: "a  = [" has 6 characters from column 27, "alpha = [" has 9 from
// column 24, and both end at column 32.
constexpr Prompt kPrompts[] = {
    {7, 27, "a  = [", "###.###", Kind::firstEdge, &CellParameters::a},
    {8, 27, "b  = [", "###.###", Kind::edge, &CellParameters::b},
    {9, 27, "c  = [", "###.###", Kind::edge, &CellParameters::c},
    {10, 24, "alpha = [", "####.##", Kind::angle, &CellParameters::alpha},
    {11, 25, "beta = [", "####.##", Kind::angle, &CellParameters::beta},
    {12, 24, "gamma = [", "####.##", Kind::angle, &CellParameters::gamma},
};

// Edges have an upper bound only, since zero and negative edges carry a meaning that is handled
// after this check. Exactly 150 is accepted, while 180 and -180 are both asked again.
bool outOfRange(Kind kind, double value) {
  return kind == Kind::angle ? std::fabs(value) >= 180 : value > 150;
}

// A negative first edge is no request for the default because it means abort; for b and c, which
// cannot abort, a negative value counts like zero.
bool callsForDefault(Kind kind, double value) {
  switch (kind) {
    case Kind::firstEdge:
    case Kind::angle:
      return value == 0;
    case Kind::edge:
      return value <= 0;
  }
  return false;
}

void showEntryScreen(const ProgramState& state, Console& console) {
  console.clear();
  showUserStatusHeader(state, console);
  // The hints on rows 23 and 24 are written before the heading, and later steps write over them:
  // the centring note uses row 24 and the third matrix row uses row 23.
  console.moveTo(23, 1);
  console.setColour(4);
  console.print(" Alternate input from file x.y via call DURNIX x.y");
  console.lineBreak();
  console.print(" E.g. Input: 10.1,11.2,12.3,90.0,91.2,99.0,C(in quotes) ");
  console.moveTo(1, 1);
  console.setColour(14);
  console.print(" Input of lattice parameters to be checked for metrical symmetry");
  console.lineBreak();
  console.print(" ----------------------------------------------------------------");
  console.lineBreak();
  console.lineBreak();
  console.print(" Type data and ENTER (or just ENTER to accept the ");
  console.setColour(7);
  console.print("default value");
  console.setColour(14);
  console.print(" in ");
  console.setColour(4);
  console.print("[]");
  console.setColour(14);
  console.print(")");
  console.lineBreak();
  console.print(" [pre-abort calculation with a < 0;   axes > 150 A not accepted!]");
  console.lineBreak();
  console.setColour(4);
}

// Prints the label, the default and "]", then reads one number.
double askParameter(const ProgramState& state, Console& console, const Prompt& prompt) {
  // The cursor is placed anew on every call, so a refused value is asked again on its own row and
  // not further down the screen.
  console.moveTo(prompt.row, prompt.column);
  console.setColour(4);
  console.print(prompt.label);
  console.setColour(7);
  console.printUsing(prompt.picture, state.inputCell.*prompt.field);
  console.setColour(4);
  return console.readNumber("]");
}

// Matrices of smaller determinant make no cell worth analysing: the transformed cell's
// volume vanishes in the reduction's hundredths of A^2 and its geometry overflows.
constexpr double kSmallestDeterminant = 1e-3;

// Changes userMatrix in place, row by row, without judging the result; the determinant check and
// the way back to the earlier matrix belong to enterUserMatrix.
void askUserMatrixRows(ProgramState& state, Console& console) {
  for (int i = 1; i <= 3; ++i) {
    const std::string row = std::to_string(i);
    const std::string labels[] = {"X(" + row + ",1)=[", "], X(" + row + ",2)=[",
                                  "], X(" + row + ",3)=["};
    // Matrix rows 1 to 3 go to screen rows 21 to 23.
    console.moveTo(20 + i, 9);
    for (int j = 1; j <= 3; ++j) {
      console.setColour(4);
      console.print(labels[j - 1]);
      console.setColour(7);
      console.printNumber(state.userMatrix(i, j));
    }
    console.setColour(4);
    const std::vector<double> typed = console.readNumbers("]:", 3);
    // The three numbers are held as stored reals before they are judged.
    const float x[] = {stored(typed[0]), stored(typed[1]), stored(typed[2])};
    // A row typed as three zeros keeps the values shown. A row such as 0 0 1 has a sum of 1 and is
    // taken whole, its zeros included.
    if (std::fabs(x[0]) + std::fabs(x[1]) + std::fabs(x[2]) != 0) {
      for (int j = 1; j <= 3; ++j) state.userMatrix(i, j) = x[j - 1];
    }
  }
}

void enterUserMatrix(ProgramState& state, Console& console) {
  console.moveTo(23, 1);
  // Fifty blanks cover exactly the 50 characters of the hint on row 23, where the third matrix row
  // is about to be asked.
  console.print(std::string(50, ' '));
  console.lineBreak();
  console.moveTo(24, 2);
  console.setColour(14);
  console.print("   SPECIAL MATRIX [X] TO BE APPLIED TO INPUT CELL BEFORE CELL");
  console.print(" REDUCTION      ");
  // A singular matrix is refused: the rows are asked again, the last good matrix shown.
  const TransformMatrix accepted = state.userMatrix;
  askUserMatrixRows(state, console);
  // The negated comparison also refuses a determinant that is not a number, which a plain "less
  // than" would let through. Halving all three axes gives 0.125 and passes; a factor of 0.05 on
  // each gives 0.000125 and is refused.
  while (!(std::fabs(state.userMatrix.determinant()) >= kSmallestDeterminant)) {
    // Restoring first matters because rows left at zero keep what userMatrix holds; otherwise the
    // refused rows would become the new defaults.
    state.userMatrix = accepted;
    console.moveTo(24, 1);
    console.print(std::string(79, ' '));
    console.moveTo(24, 2);
    console.setColour(4);
    console.print("   SINGULAR MATRIX (DETERMINANT BELOW 0.001) NOT ACCEPTED: ENTER IT AGAIN");
    askUserMatrixRows(state, console);
  }
}

}  // namespace

bool enterLatticeData(ProgramState& state, Console& console) {
  showEntryScreen(state, console);
  for (const Prompt& prompt : kPrompts) {
    // Each value is read into its field of workCell, a stored real, and judged there.
    float value = stored(askParameter(state, console, prompt));
    while (outOfRange(prompt.kind, value)) value = stored(askParameter(state, console, prompt));
    state.workCell.*prompt.field = value;
    // With a = -1 the entry stops before b is asked, and workCell.a already holds the -1, so
    // workCell is no usable cell after a false return.
    if (prompt.kind == Kind::firstEdge && value < 0) {
      showCurrentValues(state, console);
      return false;
    }
    if (callsForDefault(prompt.kind, value)) {
      state.workCell.*prompt.field = state.inputCell.*prompt.field;
    }
  }

  const CellParameters& cell = state.workCell;
  console.moveTo(24, 2);
  console.setColour(14);
  // Sums differences of edges and of angles into one number that is near zero only when a = b = c
  // and alpha = beta = gamma. Edges of 10 with angles 75, 75.2, 75 give about 0.4 and the first
  // note; 5, 5, 13, 90, 90, 120 give 8 + 30 = 38 and the second.
  const double spread = std::fabs(static_cast<double>(cell.b) - cell.c) +
                        std::fabs(static_cast<double>(cell.a) - cell.b) +
                        std::fabs(static_cast<double>(cell.alpha) - cell.beta) +
                        std::fabs(static_cast<double>(cell.beta) - cell.gamma);
  if (spread < 0.5) {
    console.print("Note: Specify rhombohedral lattice on rhombohedral axes as P");
  } else {
    console.print("Note: Specify rhombohedral lattice in obverse setting on ");
    console.print("hexagonal axes as R");
  }

  console.setColour(4);
  console.moveTo(13, 12);
  console.print("lattice (P/I/R/F/A/B/C/X):[");
  console.setColour(7);
  console.print(latticeLetter(state));
  console.setColour(4);
  state.latticeText = console.readText("]");
  // An empty answer keeps latticeIndex, whose letter was shown as the default. The look-up would
  // turn text that is no lattice letter into P.
  if (!state.latticeText.empty()) lookUpLatticeSymbol(state);

  // Index 8 is X, the last letter of the prompt; it can also be reached by keeping an X shown as
  // the default.
  if (state.latticeIndex == 8) enterUserMatrix(state, console);

  console.clear();
  console.setColour(15);
  return true;
}

}  // namespace durnix
