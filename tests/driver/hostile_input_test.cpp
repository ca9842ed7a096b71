// Hostile data files given on the command line: each ends with a clear message and the
// documented status, or is analysed and says why it gives no result.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/program_run.h"
#include "support/screen_checks.h"

namespace durnix {
namespace {

using test_support::hasText;
using test_support::ProgramRun;
using test_support::showsMenu;

std::string repeated(char c, size_t n) { return std::string(n, c); }

TEST(HostileDataFile, FatalOnesEndWithTheirNumberAndMessage) {
  struct Case {
    const char* name;
    std::string contents;  // written as cell.dat; empty name for a directory instead
    bool directory;
    std::string error;
  };
  const Case cases[] = {
      {"empty", "", false,
       "durnix: error 62: the data file cell.dat ends before its seventh field\n"},
      {"truncated", "10,10,10,90", false,
       "durnix: error 62: the data file cell.dat ends before its seventh field\n"},
      {"six fields", "10,10,10,90,90,90\n", false,
       "durnix: error 62: the data file cell.dat ends before its seventh field\n"},
      {"two megabytes of blanks first", repeated(' ', 2000000) + "10,10,10,90,90,90,\"P\"\n", false,
       "durnix: error 62: the first megabyte of the data file cell.dat holds no complete cell\n"},
      {"a line of 10 MB", repeated('7', 10000000) + ",10,10,90,90,90,\"P\"\n", false,
       "durnix: error 62: the first megabyte of the data file cell.dat holds no complete cell\n"},
      {"a directory", "", true, "durnix: error 57: cannot read the data file cell.dat\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    if (c.directory) {
      std::filesystem::create_directory(run.directory() / "cell.dat");
    } else {
      run.write("cell.dat", c.contents);
    }
    run.key("Q");
    EXPECT_EQ(run.run("cell.dat"), 1);
    EXPECT_EQ(run.errors(), c.error);
    EXPECT_TRUE(run.waits().empty()) << "the file is read before the first screen";
  }
}

TEST(HostileDataFile, AMissingFileIsError53) {
  ProgramRun run;
  run.key("Q");
  EXPECT_EQ(run.run("missing.dat"), 1);
  EXPECT_EQ(run.errors(),
            "durnix: error 53: cannot open the data file missing.dat: No such file or directory\n");
}

// Cells that are read but cannot be analysed: the reason on row 24, then the menu.
TEST(HostileDataFile, UnanalysableCellsSayWhyAndReturnToTheMenu) {
  struct Case {
    const char* name;
    std::string contents;
    std::string row24;  // from column 1; empty for none but the question
  };
  const Case cases[] = {
      {"not a number", "nan,10,10,90,90,90,\"P\"\n", "DEGENERATE CELL ! (ZERO OR NON-FINITE AXES)"},
      {"infinite", "inf,10,10,90,90,90,\"P\"\n", "DEGENERATE CELL ! (ZERO OR NON-FINITE AXES)"},
      {"beyond single precision", "1e39,10,10,90,90,90,\"P\"\n",
       "DEGENERATE CELL ! (ZERO OR NON-FINITE AXES)"},
      {"zero edges", "0,0,0,90,90,90,\"P\"\n", "DEGENERATE CELL ! (ZERO OR NON-FINITE AXES)"},
      {"angles that close no cell", "10,10,10,150,150,150,\"P\"\n",
       "IMPOSSIBLE CELL ! (VOLUME IMAGINARY)"},
      // A negative edge gives a negative volume: no message, only the question.
      {"a negative edge", "-5,10,10,90,90,90,\"P\"\n", "WORKING"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    run.write("cell.dat", c.contents);
    run.key("x");
    run.key("Q");
    EXPECT_EQ(run.run("cell.dat"), 0);
    EXPECT_EQ(run.errors(), "");
    ASSERT_GE(run.waitCount(), 2u);
    const Screen& first = run.waitScreen(0);
    EXPECT_TRUE(hasText(first, 24, 1, c.row24));
    EXPECT_NE(first.rowText(24).find("Type any character to continue:"), std::string::npos);
    EXPECT_TRUE(showsMenu(run.waitScreen(1)));
  }
}

// Bytes that are no characters: read as separators or parts of the symbol, never shown raw.
TEST(HostileDataFile, BinaryBytesNeverReachTheScreenRaw) {
  struct Case {
    const char* name;
    std::string contents;
  };
  const Case cases[] = {
      {"NUL inside a number", std::string("10,10\0,10,90,90,90,\"P\"\n", 23)},
      {"escape sequence as the symbol", "10,10,10,90,90,90,\"\033]2;X\007\"\n"},
      {"bytes above 127", "10,10,10,90,90,90,\"\xff\xfe\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    run.write("cell.dat", c.contents);
    run.keys(3, "x");
    run.key("Q");
    const int status = run.run("cell.dat");
    EXPECT_TRUE(status == 0 || status == 1) << status;
    for (const Screen& screen : run.waits()) {
      for (int r = 1; r <= Screen::kRows; ++r) {
        for (char ch : screen.rowText(r)) {
          EXPECT_TRUE(ch >= ' ' && ch <= '~') << "row " << r << " holds byte " << int(ch);
        }
      }
    }
  }
}

}  // namespace
}  // namespace durnix
