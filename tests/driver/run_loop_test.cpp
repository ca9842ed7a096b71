// The run loop: the cell loop over stored matrices, its prompts, the impossible-cell path,
// debug mode, full test runs and the reduction guard.
#include "driver/run_loop.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/memory_terminal.h"
#include "driver/program.h"
#include "frontend/menu.h"
#include "frontend/options.h"
#include "support/program_run.h"
#include "support/screen_checks.h"
#include "support/started_program.h"

namespace durnix {
namespace {

using test_support::hasText;
using test_support::loopPrompts;
using test_support::ProgramRun;
using test_support::rowWith;
using test_support::showsLoopPrompt;
using test_support::showsMenu;
using test_support::StartedProgram;
using test_support::waitsWith;

constexpr const char* kCubicP =
    "Convent Cell  cP  10.000  10.000  10.000  90.00  90.00  90.00    1000.0";

// Row 6 of a result at each position 1..56 of a super-cell loop: the position, the stored
// matrix (one decimal) and the determinant, 1 for the identity, 2 for the next 7 matrices,
// 3 for the next 13 and 4 for the last 35.
const std::array<std::string, 56> kSuperRows = {
    "SUPER TRANSF: 1 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  1.0)   DET = 1",
    "SUPER TRANSF: 2 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  2.0)   DET = 2",
    "SUPER TRANSF: 3 (  1.0  0.0  0.0/  0.0  1.0  1.0/  0.0  0.0  2.0)   DET = 2",
    "SUPER TRANSF: 4 (  1.0  0.0  1.0/  0.0  1.0  0.0/  0.0  0.0  2.0)   DET = 2",
    "SUPER TRANSF: 5 (  1.0  0.0  1.0/  0.0  1.0  1.0/  0.0  0.0  2.0)   DET = 2",
    "SUPER TRANSF: 6 (  1.0  0.0  0.0/  0.0  2.0  0.0/  0.0  0.0  1.0)   DET = 2",
    "SUPER TRANSF: 7 (  1.0  1.0  0.0/  0.0  2.0  0.0/  0.0  0.0  1.0)   DET = 2",
    "SUPER TRANSF: 8 (  2.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  1.0)   DET = 2",
    "SUPER TRANSF: 9 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  3.0)   DET = 3",
    "SUPER TRANSF:10 (  1.0  0.0  0.0/  0.0  1.0  1.0/  0.0  0.0  3.0)   DET = 3",
    "SUPER TRANSF:11 (  1.0  0.0  0.0/  0.0  1.0  2.0/  0.0  0.0  3.0)   DET = 3",
    "SUPER TRANSF:12 (  1.0  0.0  1.0/  0.0  1.0  0.0/  0.0  0.0  3.0)   DET = 3",
    "SUPER TRANSF:13 (  1.0  0.0  1.0/  0.0  1.0  1.0/  0.0  0.0  3.0)   DET = 3",
    "SUPER TRANSF:14 (  1.0  0.0  1.0/  0.0  1.0  2.0/  0.0  0.0  3.0)   DET = 3",
    "SUPER TRANSF:15 (  1.0  0.0  2.0/  0.0  1.0  0.0/  0.0  0.0  3.0)   DET = 3",
    "SUPER TRANSF:16 (  1.0  0.0  2.0/  0.0  1.0  1.0/  0.0  0.0  3.0)   DET = 3",
    "SUPER TRANSF:17 (  1.0  0.0  2.0/  0.0  1.0  2.0/  0.0  0.0  3.0)   DET = 3",
    "SUPER TRANSF:18 (  1.0  0.0  0.0/  0.0  3.0  0.0/  0.0  0.0  1.0)   DET = 3",
    "SUPER TRANSF:19 (  1.0  1.0  0.0/  0.0  3.0  0.0/  0.0  0.0  1.0)   DET = 3",
    "SUPER TRANSF:20 (  1.0  2.0  0.0/  0.0  3.0  0.0/  0.0  0.0  1.0)   DET = 3",
    "SUPER TRANSF:21 (  3.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  1.0)   DET = 3",
    "SUPER TRANSF:22 (  4.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:23 (  1.0  0.0  0.0/  0.0  4.0  0.0/  0.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:24 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  4.0)   DET = 4",
    "SUPER TRANSF:25 (  4.0  0.0  0.0/  3.0  1.0  0.0/  0.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:26 (  4.0  0.0  0.0/  1.0  1.0  0.0/  0.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:27 (  4.0  0.0  0.0/  0.0  1.0  0.0/  3.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:28 (  4.0  0.0  0.0/  0.0  1.0  0.0/  1.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:29 (  1.0  0.0  0.0/  0.0  1.0  3.0/  0.0  0.0  4.0)   DET = 4",
    "SUPER TRANSF:30 (  1.0  0.0  0.0/  0.0  1.0  1.0/  0.0  0.0  4.0)   DET = 4",
    "SUPER TRANSF:31 (  4.0  0.0  0.0/  2.0  1.0  0.0/  0.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:32 (  4.0  0.0  0.0/  0.0  1.0  0.0/  2.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:33 (  1.0  0.0  0.0/  0.0  2.0  1.0/  0.0  0.0  2.0)   DET = 4",
    "SUPER TRANSF:34 (  2.0  0.0  0.0/  1.0  2.0  0.0/  0.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:35 (  2.0  0.0  0.0/  0.0  1.0  0.0/  1.0  0.0  2.0)   DET = 4",
    "SUPER TRANSF:36 (  1.0  0.0  0.0/  0.0  1.0  2.0/  0.0  0.0  4.0)   DET = 4",
    "SUPER TRANSF:37 (  2.0  2.0  0.0/  0.0  1.0  1.0/  1.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:38 (  1.0  1.0  0.0/  0.0  1.0  1.0/  2.0  0.0  2.0)   DET = 4",
    "SUPER TRANSF:39 (  1.0  1.0  0.0/  0.0  2.0  2.0/  1.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:40 (  1.0  2.0  1.0/  1.0  1.0  2.0/  2.0  1.0  1.0)   DET = 4",
    "SUPER TRANSF:41 (  3.0  1.0  0.0/  1.0  1.0  1.0/  2.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:42 (  4.0  0.0  0.0/  1.0  1.0  0.0/  2.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:43 (  2.0  1.0  0.0/  1.0  1.0  1.0/  3.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:44 (  4.0  0.0  0.0/  2.0  1.0  0.0/  1.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:45 (  1.0  1.0  1.0/  0.0  1.0  3.0/  1.0  0.0  2.0)   DET = 4",
    "SUPER TRANSF:46 (  2.0  0.0  0.0/  0.0  1.0  1.0/  1.0  0.0  2.0)   DET = 4",
    "SUPER TRANSF:47 (  2.0  1.0  0.0/  0.0  1.0  1.0/  2.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:48 (  1.0  2.0  0.0/  0.0  2.0  1.0/  1.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:49 (  1.0  1.0  0.0/  0.0  1.0  2.0/  1.0  0.0  2.0)   DET = 4",
    "SUPER TRANSF:50 (  2.0  0.0  0.0/  0.0  2.0  0.0/  0.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:51 (  2.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  2.0)   DET = 4",
    "SUPER TRANSF:52 (  1.0  0.0  0.0/  0.0  2.0  0.0/  0.0  0.0  2.0)   DET = 4",
    "SUPER TRANSF:53 (  2.0  0.0  0.0/  0.0  1.0  1.0/  0.0  0.0  2.0)   DET = 4",
    "SUPER TRANSF:54 (  2.0  0.0  0.0/  0.0  2.0  0.0/  1.0  0.0  1.0)   DET = 4",
    "SUPER TRANSF:55 (  2.0  0.0  0.0/  1.0  1.0  0.0/  0.0  0.0  2.0)   DET = 4",
    "SUPER TRANSF:56 (  2.0  0.0  0.0/  1.0  1.0  1.0/  0.0  0.0  2.0)   DET = 4",
};

// The same for a sub-cell loop: the matrices of determinant 1/2, 1/3 and 1/4. Halves of the
// last place round away from zero: a quarter shows as 0.3, three quarters as 0.8; a third
// as 0.3 and two thirds as 0.7.
const std::array<std::string, 56> kSubRows = {
    "SUB   TRANSF: 1 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  1.0) 1/DET = 1",
    "SUB   TRANSF: 2 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  0.5) 1/DET = 2",
    "SUB   TRANSF: 3 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0 -0.5  0.5) 1/DET = 2",
    "SUB   TRANSF: 4 (  1.0  0.0  0.0/  0.0  1.0  0.0/ -0.5  0.0  0.5) 1/DET = 2",
    "SUB   TRANSF: 5 (  1.0  0.0  0.0/  0.0  1.0  0.0/ -0.5 -0.5  0.5) 1/DET = 2",
    "SUB   TRANSF: 6 (  1.0  0.0  0.0/  0.0  0.5  0.0/  0.0  0.0  1.0) 1/DET = 2",
    "SUB   TRANSF: 7 (  1.0  0.0  0.0/ -0.5  0.5  0.0/  0.0  0.0  1.0) 1/DET = 2",
    "SUB   TRANSF: 8 (  0.5  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  1.0) 1/DET = 2",
    "SUB   TRANSF: 9 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  0.3) 1/DET = 3",
    "SUB   TRANSF:10 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0 -0.3  0.3) 1/DET = 3",
    "SUB   TRANSF:11 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0 -0.7  0.3) 1/DET = 3",
    "SUB   TRANSF:12 (  1.0  0.0  0.0/  0.0  1.0  0.0/ -0.3  0.0  0.3) 1/DET = 3",
    "SUB   TRANSF:13 (  1.0  0.0  0.0/  0.0  1.0  0.0/ -0.3 -0.3  0.3) 1/DET = 3",
    "SUB   TRANSF:14 (  1.0  0.0  0.0/  0.0  1.0  0.0/ -0.3 -0.7  0.3) 1/DET = 3",
    "SUB   TRANSF:15 (  1.0  0.0  0.0/  0.0  1.0  0.0/ -0.7  0.0  0.3) 1/DET = 3",
    "SUB   TRANSF:16 (  1.0  0.0  0.0/  0.0  1.0  0.0/ -0.7 -0.3  0.3) 1/DET = 3",
    "SUB   TRANSF:17 (  1.0  0.0  0.0/  0.0  1.0  0.0/ -0.7 -0.7  0.3) 1/DET = 3",
    "SUB   TRANSF:18 (  1.0  0.0  0.0/  0.0  0.3  0.0/  0.0  0.0  1.0) 1/DET = 3",
    "SUB   TRANSF:19 (  1.0  0.0  0.0/ -0.3  0.3  0.0/  0.0  0.0  1.0) 1/DET = 3",
    "SUB   TRANSF:20 (  1.0  0.0  0.0/ -0.7  0.3  0.0/  0.0  0.0  1.0) 1/DET = 3",
    "SUB   TRANSF:21 (  0.3  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  1.0) 1/DET = 3",
    "SUB   TRANSF:22 (  0.3  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  1.0) 1/DET = 4",
    "SUB   TRANSF:23 (  1.0  0.0  0.0/  0.0  0.3  0.0/  0.0  0.0  1.0) 1/DET = 4",
    "SUB   TRANSF:24 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  0.3) 1/DET = 4",
    "SUB   TRANSF:25 (  0.3 -0.8  0.0/  0.0  1.0  0.0/  0.0  0.0  1.0) 1/DET = 4",
    "SUB   TRANSF:26 (  0.3 -0.3  0.0/  0.0  1.0  0.0/  0.0  0.0  1.0) 1/DET = 4",
    "SUB   TRANSF:27 (  0.3  0.0 -0.8/  0.0  1.0  0.0/  0.0  0.0  1.0) 1/DET = 4",
    "SUB   TRANSF:28 (  0.3  0.0 -0.3/  0.0  1.0  0.0/  0.0  0.0  1.0) 1/DET = 4",
    "SUB   TRANSF:29 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0 -0.8  0.3) 1/DET = 4",
    "SUB   TRANSF:30 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0 -0.3  0.3) 1/DET = 4",
    "SUB   TRANSF:31 (  0.3 -0.5  0.0/  0.0  1.0  0.0/  0.0  0.0  1.0) 1/DET = 4",
    "SUB   TRANSF:32 (  0.3  0.0 -0.5/  0.0  1.0  0.0/  0.0  0.0  1.0) 1/DET = 4",
    "SUB   TRANSF:33 (  1.0  0.0  0.0/  0.0  0.5  0.0/  0.0 -0.3  0.5) 1/DET = 4",
    "SUB   TRANSF:34 (  0.5 -0.3  0.0/  0.0  0.5  0.0/  0.0  0.0  1.0) 1/DET = 4",
    "SUB   TRANSF:35 (  0.5  0.0 -0.3/  0.0  1.0  0.0/  0.0  0.0  0.5) 1/DET = 4",
    "SUB   TRANSF:36 (  1.0  0.0  0.0/  0.0  1.0  0.0/  0.0 -0.5  0.3) 1/DET = 4",
    "SUB   TRANSF:37 (  0.3  0.3 -0.3/ -0.5  0.5  0.5/  0.5 -0.5  0.5) 1/DET = 4",
    "SUB   TRANSF:38 (  0.5  0.5 -0.5/ -0.5  0.5 -0.3/ -0.5  0.5  0.3) 1/DET = 4",
    "SUB   TRANSF:39 (  0.5  0.5 -0.5/ -0.3  0.3  0.3/  0.5 -0.5  0.5) 1/DET = 4",
    "SUB   TRANSF:40 ( -0.3  0.8 -0.3/ -0.3 -0.3  0.8/  0.8 -0.3 -0.3) 1/DET = 4",
    "SUB   TRANSF:41 (  0.3  0.3 -0.5/ -0.3  0.8  0.5/  0.3 -0.8  0.5) 1/DET = 4",
    "SUB   TRANSF:42 (  0.3 -0.3 -0.5/  0.0  1.0  0.0/  0.0  0.0  1.0) 1/DET = 4",
    "SUB   TRANSF:43 (  0.3  0.5 -0.8/ -0.3  0.5  0.8/  0.3 -0.5  0.3) 1/DET = 4",
    "SUB   TRANSF:44 (  0.3 -0.5 -0.3/  0.0  1.0  0.0/  0.0  0.0  1.0) 1/DET = 4",
    "SUB   TRANSF:45 (  0.5  0.8 -0.3/ -0.5  0.3  0.3/  0.5 -0.8  0.3) 1/DET = 4",
    "SUB   TRANSF:46 (  0.5  0.3 -0.3/  0.0  1.0  0.0/  0.0 -0.5  0.5) 1/DET = 4",
    "SUB   TRANSF:47 (  0.3  0.5 -0.5/ -0.3  0.5  0.5/  0.3 -0.5  0.5) 1/DET = 4",
    "SUB   TRANSF:48 (  0.5  0.3 -0.5/ -0.5  0.3  0.5/  0.5 -0.3  0.5) 1/DET = 4",
    "SUB   TRANSF:49 (  0.5 -0.5  0.5/  0.5  0.5 -0.5/ -0.3  0.3  0.3) 1/DET = 4",
    "SUB   TRANSF:50 (  0.5  0.0  0.0/  0.0  0.5  0.0/  0.0  0.0  1.0) 1/DET = 4",
    "SUB   TRANSF:51 (  0.5  0.0  0.0/  0.0  1.0  0.0/  0.0  0.0  0.5) 1/DET = 4",
    "SUB   TRANSF:52 (  1.0  0.0  0.0/  0.0  0.5  0.0/  0.0  0.0  0.5) 1/DET = 4",
    "SUB   TRANSF:53 (  0.5  0.0  0.0/  0.0  1.0  0.0/  0.0 -0.5  0.5) 1/DET = 4",
    "SUB   TRANSF:54 (  0.5  0.0 -0.5/  0.0  0.5  0.0/  0.0  0.0  1.0) 1/DET = 4",
    "SUB   TRANSF:55 (  0.5 -0.5  0.0/  0.0  1.0  0.0/  0.0  0.0  0.5) 1/DET = 4",
    "SUB   TRANSF:56 (  0.5 -0.5  0.0/  0.0  1.0  0.0/  0.0 -0.5  0.5) 1/DET = 4",
};

// Row 6 of a result at position p (1..56) of a loop with the label "SUPER" or "SUB  ".
const std::string& storedMatrixRow(const std::string& label, int p) {
  const std::array<std::string, 56>& rows = label == "SUPER" ? kSuperRows : kSubRows;
  return rows.at(static_cast<size_t>(p - 1));
}

TEST(CellLoop, DefaultLoopRunsTheIdentityOnceWithoutPrompt) {
  ProgramRun run;
  run.key(" ");
  EXPECT_EQ(run.run(), 0);
  ASSERT_EQ(run.waitCount(), 2u) << "the opening menu, then the menu after the one result";
  const Screen& after = run.waitScreen(1);
  EXPECT_EQ(after.trimmedRow(5), kCubicP);
  EXPECT_EQ(after.trimmedRow(6), "") << "no stored-matrix line for a one-matrix loop";
  EXPECT_FALSE(showsLoopPrompt(after));
  EXPECT_TRUE(showsMenu(after));
}

// A key other than n or N at each of the 55 prompts runs every stored matrix of limit 4;
// the default cubic cell gives one metrical result per matrix and no other prompt.
TEST(CellLoop, LimitFourRunsAllFiftySixStoredMatrices) {
  struct Case {
    const char* option;
    std::string label;
  };
  const Case cases[] = {{"S", "SUPER"}, {"U", "SUB  "}};
  // Every answer but n and N goes on, function and cursor keys included.
  const std::vector<std::string> answers = {"y", "Y", "\r", " ", "x", std::string("\0H", 2)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    run.key(c.option);
    run.line("4");
    run.key(" ");
    for (size_t k = 0; k < 55; ++k) run.key(answers[k % answers.size()]);
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.terminal.pendingInput(), 0u);

    const std::vector<size_t> prompts = loopPrompts(run.waits());
    ASSERT_EQ(prompts.size(), 55u);
    for (int p = 1; p <= 55; ++p) {
      const Screen& screen = run.waitScreen(prompts[static_cast<size_t>(p - 1)]);
      EXPECT_EQ(screen.trimmedRow(6), storedMatrixRow(c.label, p)) << "position " << p;
    }
    // The last matrix is followed by the menu, not by a prompt.
    ASSERT_EQ(prompts.back() + 2, run.waitCount());
    const Screen& last = run.waits().back();
    EXPECT_FALSE(showsLoopPrompt(last));
    EXPECT_EQ(last.trimmedRow(6), storedMatrixRow(c.label, 56));
    EXPECT_TRUE(showsMenu(last));
  }
}

TEST(CellLoop, ContinuePromptColours) {
  ProgramRun run;
  run.key("S");
  run.line("2");
  run.key(" ");
  EXPECT_EQ(run.run(), 0);
  ASSERT_EQ(run.waitCount(), 4u);
  const Screen& prompt = run.waitScreen(3);
  EXPECT_TRUE(hasText(prompt, 24, 47, "CONTINUE SUPER/SUB LOOP(Y/N):[", 12));
  EXPECT_TRUE(hasText(prompt, 24, 77, "Y", 7));
  EXPECT_TRUE(hasText(prompt, 24, 78, "]?", 12));
  EXPECT_EQ(prompt.colour(), 15);
}

TEST(CellLoop, NoAtTheFirstPromptEndsTheLoopAndTheNextCellStartsAgain) {
  ProgramRun run;
  run.key("S");
  run.line("4");
  for (const char* k : {" ", "n", " ", "N"}) run.key(k);
  EXPECT_EQ(run.run(), 0);
  const std::vector<size_t> prompts = loopPrompts(run.waits());
  ASSERT_EQ(prompts.size(), 2u);
  for (size_t k : prompts) EXPECT_EQ(run.waitScreen(k).trimmedRow(6), kSuperRows[0]);
  // After each "n" the menu comes back.
  EXPECT_EQ(prompts[1], prompts[0] + 2);
  EXPECT_EQ(prompts[1] + 2, run.waitCount());
  EXPECT_FALSE(showsLoopPrompt(run.waits().back()));
}

// A started program, on which runCell is called as the run loop calls it.
class RunCellTest : public ::testing::Test, protected StartedProgram {};

TEST_F(RunCellTest, ImpossibleCellChangesNeitherTheCellNorTheCounters) {
  setCellLoop(state, true, 4);
  state.testsRemaining = 3;
  state.inputCell = CellParameters{7, 8, 9, 90, 90, 90};
  state.workCell = CellParameters{10, 10, 10, 120, 120, 120};  // the angles cannot close
  terminal.queueKey("x");

  EXPECT_FALSE(runCell(state, console));
  EXPECT_EQ(state.inputCell.a, 7);
  EXPECT_EQ(state.inputCell.b, 8);
  EXPECT_EQ(state.inputCell.c, 9);
  EXPECT_EQ(state.inputCell.alpha, 90);
  EXPECT_EQ(state.loopIndex, 16);
  EXPECT_EQ(state.testsRemaining, 3);
  EXPECT_EQ(terminal.pendingInput(), 0u) << "one key is taken";

  ASSERT_EQ(terminal.waits().size(), 1u);
  const Screen& wait = terminal.waits().front();
  EXPECT_TRUE(hasText(wait, 24, 1, "IMPOSSIBLE CELL ! (VOLUME IMAGINARY)", 20));
  EXPECT_TRUE(hasText(wait, 24, 40, "Type any character to continue:", 4));
  // Then the status header with the current settings.
  EXPECT_TRUE(hasText(screen(), 15, 20, "2-Axis Criterium  : 1.00 Degree", 2));
  EXPECT_TRUE(hasText(screen(), 17, 20, "Experimental Error: 0.10 Degree", 2));
  EXPECT_EQ(screen().trimmedRow(19), "                   SUPER Cell Loop   :56,   DET= 4");
}

TEST_F(RunCellTest, OneMatrixLoopShowsNoStoredMatrix) {
  state.workCell = CellParameters{10, 10, 10, 90, 90, 90};
  EXPECT_TRUE(runCell(state, console));
  EXPECT_EQ(screen().trimmedRow(6), "") << "no stored-matrix line for the identity alone";
  EXPECT_EQ(state.loopIndex, 16);
  EXPECT_TRUE(terminal.waits().empty()) << "no prompt after the only matrix";
  EXPECT_EQ(screen().trimmedRow(5), kCubicP);
}

TEST_F(RunCellTest, DeterminantClassFollowsThePositionInTheLoop) {
  struct Case {
    bool super;
    int16_t limit;
    int matrices;
    int16_t lastClass;  // the determinant class of the last matrix of the loop
  };
  const Case cases[] = {{true, 2, 8, 2}, {true, 3, 21, 3}, {false, 4, 56, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.super ? "super " : "sub ") + std::to_string(c.limit));
    MemoryTerminal keys;
    Console loopConsole(keys);
    setCellLoop(state, c.super, c.limit);
    state.workCell = CellParameters{10, 10, 10, 90, 90, 90};
    keys.queueKeys(std::string(static_cast<size_t>(c.matrices - 1), 'y'));
    ASSERT_TRUE(runCell(state, loopConsole));
    ASSERT_EQ(keys.waits().size(), static_cast<size_t>(c.matrices - 1));
    const std::string label = c.super ? "SUPER" : "SUB  ";
    for (int p = 1; p < c.matrices; ++p) {
      EXPECT_EQ(keys.waits()[static_cast<size_t>(p - 1)].trimmedRow(6), storedMatrixRow(label, p));
    }
    EXPECT_EQ(loopConsole.screen().trimmedRow(6), storedMatrixRow(label, c.matrices));
    EXPECT_TRUE(
        loopConsole.screen().trimmedRow(6).ends_with("DET = " + std::to_string(c.lastClass)));
    EXPECT_EQ(state.loopIndex, storedMatrixRange(state.loop, state.determinantLimit).first)
        << "ready for the next cell";
  }
}

TEST(ImpossibleCell, DataEntryReturnsToTheMenuWithThePreviousCell) {
  ProgramRun run;
  run.key(" ");
  run.enterCell({"5", "5", "5", "120", "120", "120"}, "");
  run.key("z");
  run.key("D");
  EXPECT_EQ(run.run(), 0);
  const std::vector<size_t> impossible = waitsWith(run.waits(), "Type any character to continue:");
  ASSERT_EQ(impossible.size(), 1u);
  const Screen& menu = run.waitScreen(impossible[0] + 1);
  EXPECT_TRUE(showsMenu(menu));
  EXPECT_TRUE(hasText(menu, 15, 20, "2-Axis Criterium  : 1.00 Degree", 2));
  // The next D offers the last accepted cell, edge 10, not the impossible one.
  const Screen& entry = run.waits().back();
  EXPECT_NE(entry.rowText(7).find("[ 10.000]"), std::string::npos) << entry.trimmedRow(7);
}

TEST(DebugMode, PausesWithTheAxesTableBeforeTheClassification) {
  ProgramRun run;
  run.key("C");
  run.lines({"-1", ""});
  run.key(" ");
  for (int k = 0; k < 30; ++k) run.line("");  // the reduction trace pauses and the debug pause
  run.key("Q");
  EXPECT_EQ(run.run(), 0);
  const std::vector<size_t> pauses =
      waitsWith(run.waits(), "Hit RETURN to CONTINUE (Debug Mode) ? ");
  ASSERT_EQ(pauses.size(), 1u) << "one pass for the metrical cubic cell";
  const Screen& pause = run.waitScreen(pauses[0]);
  EXPECT_EQ(pause.trimmedRow(1).substr(0, 47), "======  Based on 2-Fold Axes of Reduced Lattice");
  const int row = rowWith(pause, "Hit RETURN");
  EXPECT_TRUE(hasText(pause, row, 1, "Hit RETURN to CONTINUE (Debug Mode) ? ", 4));
  EXPECT_EQ(row, 13) << "three heading rows and nine axes above the prompt";
  // The reduction was traced step by step before it.
  const std::vector<size_t> traces = waitsWith(run.waits(), " Continue? ");
  ASSERT_FALSE(traces.empty());
  EXPECT_LT(traces.back(), pauses[0]);
  // The result follows the pause.
  ASSERT_GT(run.waitCount(), pauses[0] + 1);
  EXPECT_EQ(run.waitScreen(pauses[0] + 1).trimmedRow(5), kCubicP);
}

using Row = std::array<int, 3>;

// The direct rows of the axes in use, as the debug pause lists them (rows 4 to the prompt),
// each with the sign that makes its first non-zero index positive. Checks on the way that
// the axes come in the order of the classification: most perpendicular partners (column N)
// first, ties in order of increasing row length (column D).
std::set<Row> axesAtPause(const Screen& pause) {
  std::set<Row> rows;
  const int prompt = rowWith(pause, "Hit RETURN");
  int lastCount = 99;
  double lastLength = 0;
  for (int r = 4; r < prompt; ++r) {
    std::istringstream fields(pause.rowText(r));
    int number = 0, count = 0;
    double length = 0;
    Row row{};
    fields >> number >> length >> count >> row[0] >> row[1] >> row[2];
    if (!fields) {
      ADD_FAILURE() << "not an axis: " << pause.trimmedRow(r);
      continue;
    }
    EXPECT_TRUE(count < lastCount || (count == lastCount && length >= lastLength))
        << "out of order: " << pause.trimmedRow(r);
    lastCount = count;
    lastLength = length;
    const int first = row[0] != 0 ? row[0] : row[1] != 0 ? row[1] : row[2];
    if (first < 0) {
      for (int& index : row) index = -index;
    }
    rows.insert(row);
  }
  return rows;
}

// A cell just off cubic: the cubic result is pseudo-symmetric (its four face-diagonal axes
// through c deviate), so the passes go on, each after a pause of its own.
TEST(DebugMode, EachPassPausesAndDropsAxes) {
  ProgramRun run;
  run.key("C");
  run.lines({"-1", ""});
  run.enterCell({"10", "10", "10.05", "90", "90", "90"}, "P");
  // Trace pauses, debug pauses and the answer to CONTINUE(Y/N).
  for (int k = 0; k < 40; ++k) run.line("");
  run.key("Q");
  EXPECT_EQ(run.run(), 0);
  const std::vector<Screen>& waits = run.waits();
  const std::vector<size_t> pauses = waitsWith(waits, "Hit RETURN to CONTINUE (Debug Mode) ? ");
  ASSERT_EQ(pauses.size(), 3u);

  const std::set<Row> tetragonal = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  EXPECT_EQ(axesAtPause(waits[pauses[0]]).size(), 9u);
  // Second pass: the worst axis goes (9 to 8); the even count is cut to 7 by dropping the
  // axis left perpendicular to exactly one other, the partner of the one just dropped.
  std::set<Row> second = axesAtPause(waits[pauses[1]]);
  ASSERT_EQ(second.size(), 7u);
  for (const Row& row : tetragonal) EXPECT_EQ(second.erase(row), 1u);
  const std::set<Row> pairA = {{0, 1, 1}, {0, 1, -1}}, pairB = {{1, 0, 1}, {1, 0, -1}};
  EXPECT_TRUE(second == pairA || second == pairB) << "a perpendicular pair of diagonals remains";
  // Third pass: one more axis goes (7 to 6, cut to 5): the tetragonal set.
  EXPECT_EQ(axesAtPause(waits[pauses[2]]), tetragonal);

  // Each result comes right after a pause: the pseudo cubic one, then the tetragonal one.
  std::vector<size_t> results;
  for (size_t k = 0; k < waits.size(); ++k) {
    if (waits[k].rowText(5).rfind("Convent Cell", 0) == 0) results.push_back(k);
  }
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], pauses[0] + 1);
  EXPECT_EQ(waits[results[0]].rowText(5).substr(14, 2), "cP");
  EXPECT_EQ(waits[results[0]].trimmedRow(8).substr(65), "pseudo");
  EXPECT_EQ(results[1], pauses[2] + 1);
  EXPECT_EQ(waits[results[1]].rowText(5).substr(14, 2), "tP");
  EXPECT_EQ(waits[results[1]].trimmedRow(8).substr(65), "metrically");
}

TEST(FullTestRun, AllFiftyTwoSetsJudgedWithoutAPrompt) {
  struct Case {
    const char* testNumber;
    const char* storedMatrixLine;  // the start of row 6 of the last result
    const char* testVerdict;       // of the last result: the identity gives the expected cell
  };
  const Case cases[] = {{"0", "", "  O.K."},
                        {"", "", "  O.K."},
                        {"-1", "SUPER TRANSF:56", "      "},
                        {"-2", "SUB   TRANSF:56", "      "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("test number \"") + c.testNumber + "\"");
    ProgramRun run;
    run.key("T");
    run.line(c.testNumber);
    EXPECT_EQ(run.run(), 0);
    // The T key, the test number, then the menu after the last set: nothing in between.
    ASSERT_EQ(run.waitCount(), 3u);
    const Screen& choice = run.waitScreen(1);
    EXPECT_TRUE(hasText(choice, 15, 20, "2-Axis Criterium  : 2.00 Degree", 2));
    EXPECT_TRUE(hasText(choice, 17, 20, "Experimental Error: 0.05 Degree", 2));
    const Screen& last = run.waitScreen(2);
    EXPECT_EQ(last.rowText(1).substr(77, 3), " 52") << "every set judged O.K.";
    EXPECT_EQ(last.rowText(1).substr(0, 11), "TEST: 52 - ");
    EXPECT_EQ(last.rowText(5).substr(71, 6), c.testVerdict);
    EXPECT_EQ(last.rowText(6).substr(0, std::string(c.storedMatrixLine).size()),
              c.storedMatrixLine);
    EXPECT_TRUE(showsMenu(last));
  }
}

TEST(FullTestRun, TestOptionZeroSetsTheTestRunState) {
  StartedProgram program;
  ProgramState& state = program.state;
  program.terminal.queueKey("T");
  program.terminal.queueLine("0");
  optionMenu(state, program.console);
  EXPECT_EQ(state.testsRemaining, 52);
  EXPECT_EQ(state.testNumber, 1);
  EXPECT_EQ(state.activeCriterion, 2.0f);
  EXPECT_EQ(state.activeError, 0.05f);
  EXPECT_EQ(state.loopCellCount(), 1) << "the identity only";
  EXPECT_EQ(storedMatrixRange(state.loop, state.determinantLimit).last, 16);
}

// A cell so skewed that the reduction needs far more than 2000 steps: c = 1000 a with c
// leaning 60 degrees towards both a and b.
TEST(ReductionGuard, EndsTheProgramWithItsOwnStatus) {
  ProgramRun run;
  run.write("skew.dat", "1,1,1000,60,60,90,\"P\"\n");
  run.key("Q");
  EXPECT_EQ(run.run("skew.dat"), kGuardExitStatus);
  EXPECT_EQ(run.errors(),
            "durnix: the reduction did not end (more than 2000 steps): "
            "Infinite loop in Krivy & Gruber algorithm!\n")
      << "the guard's message also reaches standard error";
  EXPECT_TRUE(run.waits().empty());
  EXPECT_EQ(run.terminal.pendingInput(), 1u);
  ASSERT_TRUE(run.terminal.finished());
  const Screen& screen = run.terminal.finalScreen();
  const int row = rowWith(screen, "Infinite loop");
  ASSERT_GT(row, 0);
  EXPECT_EQ(screen.trimmedRow(row),
            "Infinite loop in Krivy & Gruber algorithm! (should not happen)");
  EXPECT_EQ(screen.trimmedRow(row + 1), "Please report this problem case to the author");
}

TEST(ReductionGuard, ClosesTheListingOnTheWayOut) {
  ProgramRun run;
  // The listing on, one ordinary run, then a cell stretched by the user matrix to c = 1500.
  run.key("L");
  run.key(" ");
  run.enterCell({"1", "1", "150", "60", "60", "90"}, "X");
  run.lines({"1,0,0", "0,1,0", "0,0,10"});
  EXPECT_EQ(run.run(), kGuardExitStatus);
  EXPECT_TRUE(run.terminal.finished());
  EXPECT_EQ(run.terminal.pendingInput(), 0u);
  EXPECT_GT(rowWith(run.terminal.finalScreen(), "Please report this problem case to the author"),
            0);
  const std::string listing = run.read("DURNIX.LIS");
  EXPECT_NE(listing.find("10.000"), std::string::npos) << "the first result is in the listing";
  ASSERT_GE(listing.size(), 2u);
  EXPECT_EQ(listing.substr(listing.size() - 2), "\r\n");
}

// Cells far outside any real crystal overflow the single-precision parameters of the
// reduction: fatal error 6, reported before anything waits for input.
TEST(ArithmeticOverflow, EndsTheProgramWithErrorSix) {
  const char* const cells[] = {
      "1e19,1e19,1e19,90,90,90,\"P\"",
      "1e30,1,1,90,90,90,\"P\"",
      "1e20,1e20,1e20,60,60,60,\"F\"",
  };
  for (const char* cell : cells) {
    SCOPED_TRACE(cell);
    ProgramRun run;
    run.write("huge.dat", cell);
    run.key("Q");
    EXPECT_EQ(run.run("huge.dat"), kFatalExitStatus);
    EXPECT_EQ(run.errors(), "durnix: error 6: overflow in the cell reduction\n");
    EXPECT_TRUE(run.waits().empty());
    EXPECT_EQ(run.terminal.pendingInput(), 1u);
    EXPECT_TRUE(run.terminal.finished());
  }
}

}  // namespace
}  // namespace durnix
