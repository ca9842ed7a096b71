// The status header at rows 15 to 19: criteria, listing and debug flags, the cell loop.
#include "report/status_header.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/memory_terminal.h"

namespace durnix {
namespace {

// A screen whose rows 1 to 23 are filled with dots in colour 5, so that every cell the header
// writes shows.
class StatusHeaderScreen : public ::testing::Test {
 protected:
  StatusHeaderScreen() {
    console.setColour(5);
    // Rows 1 to 23 only: a full row 24 would end in a line break that scrolls.
    for (int r = 1; r <= 23; ++r) {
      console.moveTo(r, 1);
      console.print(std::string(80, '.'));
    }
    console.setColour(5);
  }

  // The row as the header should leave it: dots, then `text` from `column`, then dots.
  static std::string overDots(int column, const std::string& text) {
    std::string row(80, '.');
    row.replace(static_cast<size_t>(column - 1), text.size(), text);
    return row;
  }

  // Columns first..last of a row hold colour 2, the rest colour 5.
  void expectGreen(int row, int first, int last) const {
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(screen().cell(row, c).colour, c >= first && c <= last ? 2 : 5)
          << "row " << row << ", column " << c;
    }
  }

  const Screen& screen() const { return console.screen(); }

  MemoryTerminal terminal;
  Console console{terminal};
};

// Criterion 1, error 0.1, listing on, debug on, a super-cell loop of limit 4.
TEST_F(StatusHeaderScreen, AllFlagsAndASuperCellLoop) {
  showStatusHeader(console, CellLoop::super, 1, 0.1f, 56, 4, 1, 1);
  const std::string row15 = "2-Axis Criterium  : 1.00 Degree       Hard-Copy ";
  const std::string row17 = std::string(19, ' ') + "Experimental Error: 0.10 Degree       DEBUG ";
  const std::string row19 = std::string(19, ' ') + "SUPER Cell Loop   :56,   DET= 4 ";
  EXPECT_EQ(screen().rowText(15), overDots(20, row15));
  EXPECT_EQ(screen().rowText(16), std::string(80, '.'));
  EXPECT_EQ(screen().rowText(17), overDots(1, row17));
  EXPECT_EQ(screen().rowText(18), std::string(80, '.'));
  EXPECT_EQ(screen().rowText(19), overDots(1, row19));
  EXPECT_EQ(screen().rowText(20), std::string(80, '.'));
  expectGreen(15, 20, 19 + static_cast<int>(row15.size()));
  expectGreen(17, 1, static_cast<int>(row17.size()));
  expectGreen(19, 1, static_cast<int>(row19.size()));
  EXPECT_EQ(screen().colour(), 2);
  EXPECT_EQ(screen().row(), 20);
  EXPECT_EQ(screen().column(), 1);
}

// Limit 1 writes rows 15 and 17 only, whatever the loop.
TEST_F(StatusHeaderScreen, LimitOneWritesTwoRows) {
  for (CellLoop loop : {CellLoop::super, CellLoop::sub, CellLoop::none}) {
    SCOPED_TRACE(::testing::Message() << "loop " << static_cast<int>(loop));
    showStatusHeader(console, loop, 2, 0.05f, 1, 1, -1, 0);
    const std::string row15 = "2-Axis Criterium  : 2.00 Degree";
    const std::string row17 = std::string(19, ' ') + "Experimental Error: 0.05 Degree";
    EXPECT_EQ(screen().rowText(15), overDots(20, row15));
    EXPECT_EQ(screen().rowText(17), overDots(1, row17));
    for (int r : {14, 16, 18, 19, 20}) {
      EXPECT_EQ(screen().rowText(r), std::string(80, '.')) << "row " << r;
    }
    expectGreen(15, 20, 19 + static_cast<int>(row15.size()));
    expectGreen(17, 1, static_cast<int>(row17.size()));
    EXPECT_EQ(screen().colour(), 2);
    EXPECT_EQ(screen().row(), 18);
    EXPECT_EQ(screen().column(), 1);
  }
}

TEST_F(StatusHeaderScreen, SubCellLoop) {
  struct Case {
    int16_t cells, limit;
    const char* row19;
  } cases[] = {
      {8, 2, "SUB   Cell Loop   : 8 ,1/DET= 2 "},
      {56, 4, "SUB   Cell Loop   :56 ,1/DET= 4 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row19);
    showStatusHeader(console, CellLoop::sub, 1, 0.1f, c.cells, c.limit, -1, 0);
    EXPECT_EQ(screen().rowText(19), overDots(1, std::string(19, ' ') + c.row19));
    EXPECT_EQ(screen().rowText(18), std::string(80, '.'));
  }
}

TEST_F(StatusHeaderScreen, CriteriaThroughTheirPicture) {
  struct Case {
    double criterion, error;
    const char* row15;
    const char* row17;
  } cases[] = {
      {5, 1, "2-Axis Criterium  : 5.00 Degree", "Experimental Error: 1.00 Degree"},
      {0.125, 0.004, "2-Axis Criterium  : 0.13 Degree", "Experimental Error: 0.00 Degree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row15);
    showStatusHeader(console, CellLoop::super, c.criterion, c.error, 1, 1, -1, 0);
    EXPECT_EQ(screen().rowText(15), overDots(20, c.row15));
    EXPECT_EQ(screen().rowText(17), overDots(1, std::string(19, ' ') + c.row17));
  }
}

}  // namespace
}  // namespace durnix
