// The command-line data file as the program start-up reads it: the cell it holds, and the
// fatal errors of a file that holds no complete cell, checked by number and message.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "console/memory_terminal.h"
#include "driver/program.h"
#include "support/scratch_directory.h"

namespace durnix {
namespace {

constexpr size_t kMegabyte = 1 << 20;

struct DataFileRun {
  int status = -1;
  std::string errors;
  std::string firstScreen;  // the screen at the first wait, empty when there was none
};

// Runs the program on the data file `name` holding `contents` (nothing is written when
// `contents` is empty and the name is absolute) and quits at the first key.
DataFileRun runWithDataFile(const std::string& name, const std::string& contents) {
  test_support::ScratchDirectory directory;
  if (!contents.empty()) directory.write(name, contents);
  MemoryTerminal terminal;
  terminal.queueKey("Q");
  std::ostringstream errors;
  DataFileRun run;
  run.status = runProgram(name, terminal, directory.path(), errors);
  run.errors = errors.str();
  if (!terminal.waits().empty()) run.firstScreen = terminal.waits().front().text();
  return run;
}

TEST(DataFileStartUp, AFileWithoutACompleteCellIsFatal) {
  struct Case {
    const char* name;
    std::string contents;
    const char* errors;
  } cases[] = {
      {"six fields", "5,5,5,60,60,60\n",
       "durnix: error 62: the data file cell.dat ends before its seventh field\n"},
      {"blanks only", std::string(1000, ' '),
       "durnix: error 62: the data file cell.dat ends before its seventh field\n"},
      {"a megabyte of blanks before a valid cell",
       std::string(kMegabyte, ' ') + "10,10,10,90,90,90,\"P\"\n",
       "durnix: error 62: the first megabyte of the data file cell.dat holds no complete "
       "cell\n"},
      {"a cell cut by the megabyte",
       std::string(kMegabyte - 18, '\n') + "10,10,10,90,90,90,\"P\"\n",
       "durnix: error 62: the first megabyte of the data file cell.dat holds no complete "
       "cell\n"},
      {"a symbol cut by the megabyte",
       std::string(kMegabyte - 19, ' ') + "10,10,10,90,90,90,Pxyz\n",
       "durnix: error 62: the first megabyte of the data file cell.dat holds no complete "
       "cell\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DataFileRun run = runWithDataFile("cell.dat", c.contents);
    EXPECT_EQ(run.status, kFatalExitStatus);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(run.firstScreen, "") << "the program ends before its first screen";
  }
}

// The messages quote the file's name with a stand-in for each control byte.
TEST(DataFileStartUp, TheNameIsQuotedWithoutControlBytes) {
  const DataFileRun run = runWithDataFile("cell\x1b[2J.dat", "5,5,5\n");
  EXPECT_EQ(run.status, kFatalExitStatus);
  EXPECT_EQ(run.errors,
            "durnix: error 62: the data file cell?[2J.dat ends before its seventh field\n");
}

TEST(DataFileStartUp, AnEndlessSourceHoldsNoCompleteCell) {
  if (!std::filesystem::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero on this system";
  const DataFileRun run = runWithDataFile("/dev/zero", "");
  EXPECT_EQ(run.status, kFatalExitStatus);
  EXPECT_EQ(run.errors,
            "durnix: error 62: the first megabyte of the data file /dev/zero holds no complete "
            "cell\n");
}

// A cell that ends within the first megabyte is read even when the file goes on.
TEST(DataFileStartUp, ACellWithinTheFirstMegabyteRuns) {
  struct Case {
    const char* name;
    std::string contents;
  } cases[] = {
      {"cell at the start of a huge file",
       "5,5,5,60,60,60,\"P\"\n" + std::string(3 * kMegabyte, 'x')},
      {"cell and its line end just within the first megabyte",
       std::string(kMegabyte - 19, ' ') + "5,5,5,60,60,60,\"P\"\n" + std::string(100, 'y')},
      {"cell ending just at the end of a file of a megabyte",
       std::string(kMegabyte - 18, ' ') + "5,5,5,60,60,60,\"P\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DataFileRun run = runWithDataFile("cell.dat", c.contents);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_NE(run.firstScreen.find("Convent Cell  cF   7.071   7.071   7.071  90.00  90.00  90.00"),
              std::string::npos)
        << run.firstScreen;
  }
}

}  // namespace
}  // namespace durnix
