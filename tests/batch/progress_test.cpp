// The progress line: cells done, the rate and the time left when the share read is known.
#include "batch/progress.h"

#include <gtest/gtest.h>

namespace durnix::batch {
namespace {

TEST(ProgressText, CellsRateAndTimeLeft) {
  struct Case {
    uint64_t cells;
    double seconds, fractionRead;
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
    EXPECT_EQ(progressText(c.cells, c.seconds, c.fractionRead), c.text);
  }
}

}  // namespace
}  // namespace durnix::batch
