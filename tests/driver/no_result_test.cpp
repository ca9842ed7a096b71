// Cells that give no result say why on row 24, and matrices that cannot transform a cell are
// refused at entry.
#include <gtest/gtest.h>

#include <string>

#include "driver/run_loop.h"
#include "support/program_run.h"
#include "support/screen_checks.h"

namespace durnix {
namespace {

using test_support::hasText;
using test_support::ProgramRun;
using test_support::showsMenu;
using test_support::waitsWith;

// The reason starts in column 1 of row 24 and the key prompt in column 47, so a reason has to end
// before that column; this one, the longer of the two, takes 43.
constexpr const char* kDegenerate = "DEGENERATE CELL ! (ZERO OR NON-FINITE AXES)";
constexpr const char* kNoSystem = "NO CRYSTAL SYSTEM FITS THE AXES FOUND !";
constexpr const char* kTypeAnyKey = "Type any character to continue:";

TEST(CellWithoutResult, SaysWhyOnRow24AndWaitsForAKeyBeforeTheMenu) {
  struct Case {
    const char* name;
    std::vector<std::string> cell;  // a, b, c, alpha, beta, gamma, symbol
    const char* message;
  };
  // For the first cell an edge product is 0.01 x 0.01 = 0.0001 A^2, a hundredth of one metric
  // unit, so it rounds to 0.
  const Case cases[] = {
      // Edges of 0.01 A quantise to a zero metric in the reduction's hundredths of A^2.
      {"edges of 0.01", {".01", ".01", ".01", "", "", "", ""}, kDegenerate},
      // A needle: dozens of near-parallel pairs and no system that fits them.
      {"needle 1 x 0.1 x 150", {"1", "0.1", "150", "90", "90", "90", "P"}, kNoSystem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    // Keys and lines are queued before the program starts, so their order is the whole script. If
    // the message did not wait, x would fall through to the menu.
    run.key("D");
    for (const std::string& line : c.cell) run.line(line);
    run.key("x");  // the key that the message waits for
    run.key("Q");
    EXPECT_EQ(run.run(), 0);
    const std::vector<size_t> shown = waitsWith(run.waits(), c.message);
    // ASSERT rather than EXPECT, because shown[0] is read next and does not exist in an empty
    // list.
    ASSERT_EQ(shown.size(), 1u) << "the reason is shown once, at the wait for a key";
    const Screen& screen = run.waitScreen(shown[0]);
    EXPECT_TRUE(hasText(screen, 24, 1, c.message, 4));
    EXPECT_TRUE(hasText(screen, 24, 47, kTypeAnyKey, 4));
    ASSERT_LT(shown[0] + 1, run.waitCount());
    EXPECT_TRUE(showsMenu(run.waitScreen(shown[0] + 1))) << "then the menu";
  }
}

TEST(CellWithoutResult, ADataFileOfZeroEdgesIsDegenerate) {
  ProgramRun run;
  run.write("zero.dat", "0,0,0,90,90,90,\"P\"\n");
  // A data file is run before any key is read, so the script has no D and begins with the key for
  // the message.
  run.key("x");
  run.key("Q");
  EXPECT_EQ(run.run("zero.dat"), 0);
  EXPECT_EQ(waitsWith(run.waits(), kDegenerate).size(), 1u);
  EXPECT_EQ(run.errors(), "");
}

TEST(CellWithoutResult, InACellLoopTheLoopQuestionWaitsBelowTheReason) {
  ProgramRun run;
  run.key("S");
  // Limit 2 makes a loop of 8 matrices, so seven are still to come when N is answered.
  run.line("2");
  run.key("D");
  run.lines({".01", ".01", ".01", "", "", "", ""});
  run.key("N");  // the first loop question ends the loop
  // The loop question has taken N and there is no separate wait for a key, so x goes to the menu.
  run.key("x");
  run.key("Q");
  EXPECT_EQ(run.run(), 0);
  const std::vector<size_t> shown = waitsWith(run.waits(), kDegenerate);
  ASSERT_EQ(shown.size(), 1u);
  const Screen& screen = run.waitScreen(shown[0]);
  EXPECT_TRUE(hasText(screen, 24, 47, "CONTINUE SUPER/SUB LOOP(Y/N):[", 12));
  EXPECT_TRUE(waitsWith(run.waits(), kTypeAnyKey).empty())
      << "the loop question is the only wait, and N ends the loop";
}

TEST(UserMatrixEntry, ASingularMatrixIsRefusedAndAskedAgain) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
  };
  // The first two determinants are exactly 0. The third is 0.01 x 0.1 x 0.1 = 0.0001, which is not
  // zero but lies below the limit of 0.001.
  const Case cases[] = {
      {"two equal rows", {"1,0,0", "1,0,0", "0,0,1"}},
      {"dependent rows", {"1,1,0", "2,2,0", "0,0,1"}},
      {"determinant 1e-4", {"0.01,0,0", "0,0.1,0", "0,0,0.1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    run.key("D");
    run.lines({"", "", "", "", "", "", "X"});
    for (const std::string& row : c.rows) run.line(row);
    // This is the identity with two rows swapped, of determinant -1, so it passes only if the
    // limit applies to the size of the determinant and not to its signed value.
    run.lines({"0,1,0", "1,0,0", "0,0,1"});  // asked again: a good matrix
    run.key("Q");
    EXPECT_EQ(run.run(), 0);
    const std::vector<size_t> refused =
        waitsWith(run.waits(), "SINGULAR MATRIX (DETERMINANT BELOW 0.001) NOT ACCEPTED");
    ASSERT_EQ(refused.size(), 3u) << "shown while each of the three rows is asked again";
    EXPECT_TRUE(hasText(run.waitScreen(refused[0]), 24, 5,
                        "SINGULAR MATRIX (DETERMINANT BELOW 0.001) NOT ACCEPTED: ENTER IT AGAIN",
                        4));
    EXPECT_EQ(waitsWith(run.waits(),
                        "SPECIAL     X = (  0.00  1.00  0.00 /   1.00  0.00  0.00 /"
                        "   0.00  0.00  1.00 )")
                  .size(),
              1u)
        << "the matrix entered again is used";
  }
}

// Expanding along the first row gives 2/3 x 3/9 - 1/3 x 0 + 1/3 x 3/9 = 1/3, far above the limit
// of 0.001, so a matrix that shrinks the cell is still accepted.
TEST(UserMatrixEntry, AMatrixOfDeterminantAThirdIsAccepted) {
  ProgramRun run;
  run.key("D");
  run.lines({"", "", "", "", "", "", "X"});
  run.lines({"0.666667,0.333333,0.333333", "-0.333333,0.333333,0.333333",
             "-0.333333,-0.666667,0.333333"});
  run.key("Q");
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(waitsWith(run.waits(), "SINGULAR MATRIX").empty());
}

}  // namespace
}  // namespace durnix
