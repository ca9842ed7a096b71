// The help page of the H option: option letters in red, input vocabulary in yellow,
// crystal-system symbols in light cyan.
#include "frontend/help.h"

#include <vector>

#include "pictures/number_format.h"
#include "report/report_line.h"

namespace durnix {

// Builds the help page as a list of rows made of coloured pieces, then clears the screen and
// prints them from top to bottom. The state is only read, for the number of test sets quoted in
// the last row. No key is awaited here, so control goes straight back to the menu, which writes
// its own line on row 24 below the text.
void showHelp(const ProgramState& state, Console& console) {
  // These are console colour numbers; the same 15, 4 and 14 are passed to setColour elsewhere in
  // the front end.
  constexpr int W = 15, R = 4, C = 11, Y = 14;
  // One ResultRow is one screen line, however many text pieces are chained to it, and an empty one
  // gives a blank line. The page has 22 rows, so it stays above the menu line on row 24 when
  // printing starts at the top; rows added here use up that margin.
  const std::vector<ResultRow> page = {
      ResultRow()
          .text(W, "The program Durnix analyzes a translation lattice as supplied by")
          .text(W, " the user"),
      ResultRow()
          .text(W, "[")
          .text(Y, "a,b,c,alpha,beta,gamma and lattice (P,A,B,C,F,R(obv),I,X)")
          .text(W, "] for its metrical"),
      ResultRow()
          .text(W, "symmetry [")
          .text(C, "a = anorthic, m = monoclinic, o = orthorhombic, ")
          .text(C, "t = tetragonal,"),
      ResultRow()
          .text(C, "h = hexagonal(including trigonal and rhombohedral), c = cubic")
          .text(W, "] and center-"),
      ResultRow()
          .text(W, "ing type (")
          .text(C, "P,A,B,C,F,R(obv),I")
          .text(W, ") [see International Tables, Vol A, (1983), 12]."),
      ResultRow(),
      ResultRow()
          .text(W, "The algorithms for the cell reduction and symmetry determination")
          .text(W, " are based"),
      ResultRow()
          .text(W, "on those of I.Krivy & B. Gruber (Acta Cryst.,(1976), A32, 297-298)")
          .text(W, " and"),
      ResultRow().text(W, "Y. Durnix (J. Appl. Cryst.,(1982), 15, 255-259), respectively."),
      ResultRow(),
      ResultRow().text(W, "The analysis in terms of pseudo or metric symmetry is based on the"),
      ResultRow()
          .text(W, "value of the assumed experimental error (use ")
          .text(R, "C")
          .text(W, "-option to change this value)."),
      ResultRow(),
      ResultRow()
          .text(W, "The ")
          .text(R, "S")
          .text(W, "-option generates transformation matrices with ")
          .text(W, "determ.= 1, <=2, <=3 or <=4"),
      ResultRow()
          .text(W, "to be applied to the primitive cell before reduction, in order to")
          .text(W, " search for"),
      ResultRow()
          .text(W, "higher symmetry in a super-lattice. Similarly the ")
          .text(R, "U")
          .text(W, "-option may be used for the"),
      ResultRow()
          .text(W, "symmetry search in sub-lattices. Other transformations are")
          .text(W, " possible with the"),
      ResultRow()
          .text(W, "[")
          .text(Y, "X")
          .text(W, "]-matrix (to be applied to the input cell) of the ")
          .text(R, "D")
          .text(W, "-Option."),
      ResultRow(),
      ResultRow()
          .text(W, "Use ")
          .text(R, "D")
          .text(W, "-option to enter user data (optionally preceded by ")
          .text(R, "C")
          .text(W, ", ")
          .text(R, "L")
          .text(W, ", ")
          .text(R, "S")
          .text(W, " or ")
          .text(R, "U")
          .text(W, " settings),"),
      ResultRow().text(W, "and ").text(R, "L").text(W,
                                                     "-option for hard-copy of the calculations."),
      ResultRow()
          .text(W, "The ")
          .text(R, "T")
          .text(W, "-option provides test-data for")
          .plain(W, state.testCount)
          .text(W, "lattices."),
  };
  console.clear();
  for (const ResultRow& line : page) {
    show(console, line);
    // A row may end in another colour, as the third does in light cyan. Going back to white before
    // the line break gives the next row a known start and leaves the console white after the last
    // one.
    console.setColour(W);
    console.lineBreak();
  }
}

}  // namespace durnix
