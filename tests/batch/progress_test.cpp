// The progress line: cells done, the rate and the time left when the share done is known;
// when it shows, on a clock the test turns itself.
#include "batch/progress.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace durnix::batch {
namespace {

using namespace std::chrono_literals;

TEST(ProgressText, CellsRateAndTimeLeft) {
  struct Case {
    uint64_t cells;
    double seconds, fractionDone;
    const char* text;
  } cases[] = {
      {120000, 0.8, 0.2, "  120000 cells  150000 cells/s  0:03 left"},
      {1500000, 10, 0.25, "  1500000 cells  150000 cells/s  0:30 left"},
      {3000, 2, 0.01, "  3000 cells  1500 cells/s  3:18 left"},
      {42, 1.5, 0, "  42 cells  28 cells/s"},  // standard input: its size is not known
      {42, 1.5, 1, "  42 cells  28 cells/s  0:00 left"},
      {0, 0, 0, "  0 cells  0 cells/s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(progressText(c.cells, c.seconds, c.fractionDone), c.text);
  }
}

// A display on a terminal whose clock and output are the test's.
class ProgressTest : public ::testing::Test {
 protected:
  ProgressDisplay display(bool shared = false) {
    ProgressDisplay d;
    d.onTerminal = true;
    d.sharedWithOutput = shared;
    d.after = 2s;
    d.interval = 250ms;
    d.now = [this] { return now; };
    d.write = [this](std::string_view text) { written.emplace_back(text); };
    return d;
  }
  // What was written since the last call.
  std::vector<std::string> take() { return std::exchange(written, {}); }

  ProgressDisplay::Clock::time_point now{};
  std::vector<std::string> written;
};

TEST_F(ProgressTest, ShownOnceTheRunHasTakenThePauseAndRedrawnOnceAnInterval) {
  Progress progress(display(), 0, nullptr);
  progress.clear();  // nothing shown: nothing to clear
  now += 1999ms;
  progress.update(10, 10);
  EXPECT_EQ(take(), std::vector<std::string>{});
  now += 1ms;
  progress.update(20, 20);
  EXPECT_EQ(take(), std::vector<std::string>{"\r  20 cells  10 cells/s\x1b[K"});
  now += 249ms;
  progress.update(30, 30);
  EXPECT_EQ(take(), std::vector<std::string>{});
  now += 1ms;
  progress.update(45, 45);
  EXPECT_EQ(take(), std::vector<std::string>{"\r  45 cells  20 cells/s\x1b[K"});
  progress.clear();
  progress.clear();
  EXPECT_EQ(take(), std::vector<std::string>{"\r\x1b[K"});
  // After a message the line comes back at the next update.
  progress.update(46, 46);
  EXPECT_EQ(take(), std::vector<std::string>{"\r  46 cells  20 cells/s\x1b[K"});
}

TEST_F(ProgressTest, NothingWhenNotOnATerminal) {
  ProgressDisplay d = display(true);
  d.onTerminal = false;
  Progress progress(d, 0, nullptr);
  now += 10s;
  progress.update(5, 5);
  progress.beforeOutput();
  progress.clear();
  EXPECT_EQ(take(), std::vector<std::string>{});
}

TEST_F(ProgressTest, OutputToTheSameTerminalStartsOnARowOfItsOwn) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "another file");
    Progress progress(display(shared), 0, nullptr);
    now += 3s;
    progress.update(30, 30);
    progress.beforeOutput();
    progress.update(60, 60);  // at once: no interval has passed
    const std::vector<std::string> expected =
        shared ? std::vector<std::string>{"\r  30 cells  10 cells/s\x1b[K", "\r\x1b[K",
                                          "\r  60 cells  20 cells/s\x1b[K"}
               : std::vector<std::string>{"\r  30 cells  10 cells/s\x1b[K"};
    EXPECT_EQ(take(), expected);
  }
}

// The reader runs ahead of the analysis: the time left follows the work written, in stored
// matrices, not the share of the input read.
TEST_F(ProgressTest, TheTimeLeftCountsTheWorkWrittenNotTheInputRead) {
  struct Case {
    const char* name;
    uint64_t bytesRead, workRead, cells, workDone;
    const char* text;
  } cases[] = {
      // The whole input read, 200 cells of 57 matrices each, a quarter of them written in
      // the 10 s so far: 30 s to go.
      {"read to the end", 1000, 200 * 57, 50, 50 * 57, "  50 cells  5 cells/s  0:30 left"},
      // Half the input read, 40 cells of it, 10 written: 1/8 done, 70 s to go.
      {"half read", 500, 40 * 57, 10, 570, "  10 cells  1 cells/s  1:10 left"},
      // Only records without a cell so far: the share read.
      {"no cell yet", 200, 0, 3, 0, "  3 cells  0 cells/s  0:40 left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    now = {};
    std::atomic<uint64_t> bytesRead{c.bytesRead};
    Progress progress(display(), 1000, &bytesRead);
    progress.read(c.workRead);
    now += 10s;
    progress.update(c.cells, c.workDone);
    EXPECT_EQ(take(), std::vector<std::string>{"\r" + std::string(c.text) + "\x1b[K"});
  }
}

}  // namespace
}  // namespace durnix::batch
