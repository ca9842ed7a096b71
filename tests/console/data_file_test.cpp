// The command-line data file as the program start-up reads it: the cell it holds, and the
// fatal errors of a file that holds no complete cell, checked by number and message.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>

#include "console/list_input.h"
#include "console/memory_terminal.h"
#include "driver/program.h"
#include "formats/line_source.h"
#include "formats/readers.h"
#include "formats/record.h"
#include "state/numbers.h"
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

std::array<float, 6> parametersOf(const CellParameters& c) {
  return {c.a, c.b, c.c, c.alpha, c.beta, c.gamma};
}

// The console program and the batch program cut a data file alike: a file whose fields are
// all numbers gives both the same cell and centring. A numeric field that is a number only in
// its leading part is the console's leading number and the batch program's error record.
TEST(DataFileFormat, TheTwoProgramsReadTheSameCellFromTheSameFile) {
  struct Case {
    const char* name;
    std::string contents;
    CellParameters cell;
    Centring centring;
    const char* batchError;  // empty when the batch program reads the cell too
  } cases[] = {
      {"commas and a quoted symbol",
       "10.1,11.2,12.3,90.0,91.2,99.0,\"C\"\n",
       {10.1f, 11.2f, 12.3f, 90, 91.2f, 99},
       Centring::C,
       ""},
      {"blanks, line ends and a bare symbol",
       "  5 5\t6\r\n90 , 90,120\n  r  \n",
       {5, 5, 6, 90, 90, 120},
       Centring::R,
       ""},
      {"one field a line, CR LF",
       "1\r\n2\r\n3\r\n90\r\n90\r\n90\r\n\"i\"\r\n",
       {1, 2, 3, 90, 90, 90},
       Centring::I,
       ""},
      {"an unclosed quote ends at the line end",
       "4,4,4,90,90,120,\"P\n5",
       {4, 4, 4, 90, 90, 120},
       Centring::P,
       ""},
      {"a number and letters",
       "8.6x,8.6,8.6,90,90,90,\"F\"\n",
       {8.6f, 8.6f, 8.6f, 90, 90, 90},
       Centring::F,
       "a: \"8.6x\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFileReader console(c.contents);
    CellParameters read;
    for (float* field : {&read.a, &read.b, &read.c, &read.alpha, &read.beta, &read.gamma}) {
      const std::optional<double> value = console.nextNumber();
      ASSERT_TRUE(value.has_value());
      *field = stored(*value);
    }
    const std::optional<std::string> symbol = console.nextText();
    ASSERT_TRUE(symbol.has_value());
    EXPECT_EQ(centringOfLetter(*symbol), c.centring);
    EXPECT_EQ(parametersOf(read), parametersOf(c.cell));

    formats::LineSource source(c.contents);
    const std::unique_ptr<formats::RecordReader> batch =
        formats::makeDataFileReader(source, "cell.dat");
    formats::CellRecord record;
    ASSERT_TRUE(batch->next(record));
    if (*c.batchError != '\0') {
      EXPECT_NE(record.kind, formats::RecordKind::cell);
      EXPECT_EQ(record.message, c.batchError);
    } else {
      ASSERT_EQ(record.kind, formats::RecordKind::cell) << record.message;
      EXPECT_EQ(parametersOf(record.input.cell), parametersOf(c.cell));
      EXPECT_EQ(record.input.centring, c.centring);
    }
  }
}

}  // namespace
}  // namespace durnix
