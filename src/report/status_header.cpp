// The status header at rows 15 to 19: criteria, listing and debug flags, cell loop.
#include "report/status_header.h"

namespace durnix {

// The criterion goes to row 15, the experimental error to row 17 and the cell loop to row 19. Each
// flag counts as set only when it is exactly 1, and a determinant limit of 1 leaves the loop line
// out.
void showStatusHeader(Console& console, CellLoop loop, double criterion, double experimentalError,
                      int16_t loopCellCount, int16_t determinantLimit, int16_t hardCopy,
                      int16_t debugMode) {
  const std::string indent(19, ' ');
  console.setColour(2);
  console.moveTo(15, 20);
  console.print("2-Axis Criterium  : ");
  console.printUsing("#.##", criterion);
  console.print(" Degree");
  if (hardCopy == 1) console.print("       Hard-Copy ");
  console.lineBreak();
  console.lineBreak();
  // Nineteen blanks bring the text to column 20, under the first line, which was placed there by
  // moveTo.
  console.print(indent + "Experimental Error: ");
  console.printUsing("#.##", experimentalError);
  console.print(" Degree");
  if (debugMode == 1) console.print("       DEBUG ");
  console.lineBreak();
  if (determinantLimit != 1) {
    console.lineBreak();
    console.print(indent);
    // Both variants are padded to equal widths, here and before the determinant, so the numbers
    // keep their columns.
    console.print(loop == CellLoop::super ? "SUPER" : "SUB  ");
    console.print(" Cell Loop   :");
    console.printUsing("##", loopCellCount);
    console.print(loop == CellLoop::super ? ",   DET=" : " ,1/DET=");
    console.printNumber(determinantLimit);
    console.lineBreak();
  }
}

}  // namespace durnix
