// The help page of the H option, row by row with its colours.
#include "frontend/help.h"

#include "support/program_run.h"
#include "support/screen_checks.h"

namespace durnix {
namespace {

using test_support::hasText;
using test_support::kMenuLine;
using test_support::ProgramRunTest;

using HelpPage = ProgramRunTest;

// One run of text in a single colour. A row is split where its colour changes; neighbours of equal
// colour, such as " 52 ", could be merged without changing the result.
struct Piece {
  int colour;
  const char* text;
};

constexpr int W = 15, R = 4, C = 11, Y = 14;

// The pieces of each row, printed one after the other from column 1.
const std::vector<std::vector<Piece>>& pageRows() {
  // Entry 0 is screen row 1, so the empty entries matter: dropping one would shift every later row
  // up. The table is built on the first call and stays valid for the returned reference.
  static const std::vector<std::vector<Piece>> rows = {
      {{W, "The program Durnix analyzes a translation lattice as supplied by the user"}},
      {{W, "["},
       {Y, "a,b,c,alpha,beta,gamma and lattice (P,A,B,C,F,R(obv),I,X)"},
       {W, "] for its metrical"}},
      {{W, "symmetry ["}, {C, "a = anorthic, m = monoclinic, o = orthorhombic, t = tetragonal,"}},
      {{C, "h = hexagonal(including trigonal and rhombohedral), c = cubic"}, {W, "] and center-"}},
      {{W, "ing type ("},
       {C, "P,A,B,C,F,R(obv),I"},
       {W, ") [see International Tables, Vol A, (1983), 12]."}},
      {},
      {{W, "The algorithms for the cell reduction and symmetry determination are based"}},
      {{W, "on those of I.Krivy & B. Gruber (Acta Cryst.,(1976), A32, 297-298) and"}},
      {{W, "Y. Durnix (J. Appl. Cryst.,(1982), 15, 255-259), respectively."}},
      {},
      {{W, "The analysis in terms of pseudo or metric symmetry is based on the"}},
      {{W, "value of the assumed experimental error (use "},
       {R, "C"},
       {W, "-option to change this value)."}},
      {},
      {{W, "The "},
       {R, "S"},
       {W, "-option generates transformation matrices with determ.= 1, <=2, <=3 or <=4"}},
      {{W, "to be applied to the primitive cell before reduction, in order to search for"}},
      {{W, "higher symmetry in a super-lattice. Similarly the "},
       {R, "U"},
       {W, "-option may be used for the"}},
      {{W, "symmetry search in sub-lattices. Other transformations are possible with the"}},
      {{W, "["},
       {Y, "X"},
       {W, "]-matrix (to be applied to the input cell) of the "},
       {R, "D"},
       {W, "-Option."}},
      {},
      {{W, "Use "},
       {R, "D"},
       {W, "-option to enter user data (optionally preceded by "},
       {R, "C"},
       {W, ", "},
       {R, "L"},
       {W, ", "},
       {R, "S"},
       {W, " or "},
       {R, "U"},
       {W, " settings),"}},
      {{W, "and "}, {R, "L"}, {W, "-option for hard-copy of the calculations."}},
      {{W, "The "}, {R, "T"}, {W, "-option provides test-data for"}, {W, " 52 "}, {W, "lattices."}},
  };
  return rows;
}

TEST_F(HelpPage, RowsTextsAndColours) {
  key("H");
  run();
  // One wait at the opening menu and one after the help page. The assertion stops the test before
  // screen 1 is fetched if the second never came.
  ASSERT_EQ(waitCount(), 2u);
  const Screen& s = waitScreen(1);
  const auto& rows = pageRows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    SCOPED_TRACE("row " + std::to_string(row));
    std::string whole;
    int column = 1;
    for (const Piece& p : rows[r]) {
      // Checks the colour as well as the position, e.g. in row 21 "and " fills columns 1 to 4, so
      // the red "L" must stand in column 5 and "-option" start in column 6.
      EXPECT_TRUE(hasText(s, row, column, p.text, p.colour));
      whole += p.text;
      column += static_cast<int>(std::string(p.text).size());
    }
    // The piece checks would miss stray text after the last piece; this one finds it. For an empty
    // entry it requires a blank row.
    EXPECT_EQ(s.trimmedRow(row), whole);
    EXPECT_LE(whole.size(), 80u);
  }
  // Fixed lengths taken from the screen, so a character missing from both the page and the table
  // still fails.
  EXPECT_EQ(s.trimmedRow(14).size(), 79u);
  EXPECT_EQ(s.trimmedRow(20).size(), 79u);
  // The table ends at row 22, so the loop never reaches this row.
  EXPECT_EQ(s.trimmedRow(23), "");
  // The menu line follows below the page.
  EXPECT_TRUE(hasText(s, 24, 1, kMenuLine, 4));
}

// After the help page every option works as usual; the blank key runs the default cell.
TEST_F(HelpPage, MenuWorksAsUsualAfterwards) {
  key("h");
  key("x");
  key("h");
  key(" ");
  run();
  // The menu, then one wait after each of the four keys; screen i follows key i.
  ASSERT_EQ(waitCount(), 5u);
  EXPECT_TRUE(hasText(waitScreen(2), 20, 17, "Wrong or no option selected, try again !", 7));
  // The second help page must fully replace the wrong-key display, since any leftover text would
  // make the two differ.
  EXPECT_EQ(waitScreen(3).text(), waitScreen(1).text());
  EXPECT_TRUE(hasText(waitScreen(4), 5, 1, "Convent Cell  cP  10.000  10.000  10.000"));
}

}  // namespace
}  // namespace durnix
