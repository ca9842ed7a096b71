// The console: line entry, key polling, the end of input, the listing and data files.
#include "console/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/memory_terminal.h"
#include "console/program_exit.h"

namespace durnix {
namespace {

// The status of the ProgramEnd that `action` throws, or -1 when it throws none.
template <typename Action>
int programEndStatus(Action action) {
  try {
    action();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return -1;
}

// A fresh empty directory for the files of one test, removed afterwards.
class ConsoleFiles : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps apart the runs of two builds at the same time.
    directory_ = std::filesystem::temp_directory_path() /
                 ("durnix_console_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string fileContents(const std::string& name) const {
    std::ifstream file(directory_ / name, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
  }

  std::filesystem::path directory_;
  MemoryTerminal terminal_;
};

TEST(ConsoleReadLine, PrintsThePromptEchoesAndMovesToTheNextRow) {
  MemoryTerminal terminal;
  terminal.queueLine("12,3");
  Console console(terminal);
  console.moveTo(3, 5);
  console.setColour(4);
  EXPECT_EQ(console.readLine("Value"), "12,3");

  ASSERT_EQ(terminal.waits().size(), 1u);
  const Screen& atWait = terminal.waits().front();
  EXPECT_EQ(atWait.trimmedRow(3), "    Value?");
  EXPECT_EQ(atWait.column(), 12) << "the line is read after the prompt mark and its blank";
  EXPECT_EQ(console.screen().trimmedRow(3), "    Value? 12,3");
  EXPECT_EQ(console.screen().cell(3, 5).colour, 4);
  EXPECT_EQ(console.screen().row(), 4);
  EXPECT_EQ(console.screen().column(), 1);
}

TEST(ConsoleReadLine, OnTheLastScrollingRowTheNextRowIsAScroll) {
  MemoryTerminal terminal;
  terminal.queueLine("");
  Console console(terminal);
  console.moveTo(24, 1);
  console.readLine("]");
  EXPECT_EQ(console.screen().trimmedRow(23), "]?");
  EXPECT_EQ(console.screen().trimmedRow(24), "");
  EXPECT_EQ(console.screen().row(), 24);
  EXPECT_EQ(console.screen().column(), 1);
}

TEST(ConsoleReadLine, NumbersAndTextsOfTheLine) {
  MemoryTerminal terminal;
  terminal.queueLine("1.5,,x");
  terminal.queueLine("12abc");
  terminal.queueLine("");
  terminal.queueLine("  \"a,b\" ");
  Console console(terminal);
  EXPECT_EQ(console.readNumbers("cell", 3), (std::vector<double>{1.5, 0, 0}));
  EXPECT_EQ(console.readNumber("n"), 12);
  EXPECT_EQ(console.readNumber("n"), 0) << "an empty line reads as 0";
  EXPECT_EQ(console.readText("name"), "a,b");
}

TEST(ConsoleInput, EndOfInputEndsTheProgramNormally) {
  struct Case {
    const char* name;
    void (*read)(Console&);
  } cases[] = {
      {"readLine", [](Console& c) { c.readLine("x"); }},
      {"readNumber", [](Console& c) { c.readNumber("x"); }},
      {"readText", [](Console& c) { c.readText("x"); }},
      {"pollKey", [](Console& c) { c.pollKey(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryTerminal terminal;
    Console console(terminal);
    EXPECT_EQ(programEndStatus([&] { c.read(console); }), 0);
  }
}

TEST(ConsolePollKey, TakesOneKeyWithoutEcho) {
  MemoryTerminal terminal;
  terminal.queueKeys("nY");
  Console console(terminal);
  console.moveTo(24, 47);
  EXPECT_EQ(console.pollKey(), "n");
  EXPECT_EQ(console.pollKey(), "Y");
  EXPECT_EQ(console.screen().trimmedRow(24), "");
  EXPECT_EQ(console.screen().column(), 47);
}

TEST_F(ConsoleFiles, ListingLinesEndWithCrLfAndHaveNoWidthLimit) {
  Console console(terminal_, directory_);
  ListingFile& listing = console.createListing("DURNIX.LIS");
  EXPECT_EQ(console.listing(), &listing);
  const std::string longItem(200, 'w');
  listing.write("Cell:");
  listing.writeNumber(52);
  listing.writeUsing(" ###.###", 10);
  listing.endLine();
  listing.write(longItem);
  listing.writeNumber(-0.5);
  listing.endLine();
  listing.endLine();
  EXPECT_EQ(fileContents("DURNIX.LIS"), "") << "lines wait in the buffer until a flush";
  listing.flush();
  EXPECT_EQ(fileContents("DURNIX.LIS"), "Cell: 52   10.000\r\n" + longItem + "-.5 \r\n\r\n")
      << "a flush puts every line on the disc";
  console.finish();
  EXPECT_EQ(console.listing(), nullptr);
  EXPECT_TRUE(terminal_.finished());
}

TEST_F(ConsoleFiles, CreatingAListingReplacesAnOldFile) {
  {
    std::ofstream old(directory_ / "DURNIX.LIS");
    old << "old contents\n";
  }
  Console console(terminal_, directory_);
  ListingFile& listing = console.createListing("DURNIX.LIS");
  EXPECT_EQ(fileContents("DURNIX.LIS"), "") << "the old file is emptied at once";
  listing.endLine();
  listing.flush();
  EXPECT_EQ(fileContents("DURNIX.LIS"), "\r\n");
}

TEST_F(ConsoleFiles, AListingThatCannotBeCreatedIsFatal) {
  std::filesystem::create_directories(directory_ / "a_directory");
  struct Case {
    const char* name;
  } cases[] = {{"no_such_directory/DURNIX.LIS"}, {"a_directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console(terminal_, directory_);
    EXPECT_THROW(console.createListing(c.name), FatalError);
    EXPECT_EQ(console.listing(), nullptr);
  }
}

TEST_F(ConsoleFiles, DataFileIsReadItemByItem) {
  {
    std::ofstream file(directory_ / "cell.dat", std::ios::binary);
    file << "5.0, 6.0, 7.0, 90, 95.5, 90, C\r\n";
  }
  Console console(terminal_, directory_);
  DataFileReader reader = console.openDataFile("cell.dat");
  for (double expected : {5.0, 6.0, 7.0, 90.0, 95.5, 90.0}) {
    EXPECT_EQ(reader.nextNumber(), expected);
  }
  EXPECT_EQ(reader.nextText(), "C");
}

// Only the first megabyte of a data file is read, so an endless source cannot exhaust the
// memory: a cell that stands beyond it is not seen.
TEST_F(ConsoleFiles, OnlyTheBeginningOfAHugeDataFileIsRead) {
  {
    std::ofstream file(directory_ / "huge.dat", std::ios::binary);
    file << std::string(3 << 20, ' ') << "5,5,5,60,60,60,P\n";
  }
  Console console(terminal_, directory_);
  DataFileReader reader = console.openDataFile("huge.dat");
  EXPECT_EQ(reader.nextNumber(), std::nullopt);
  if (std::filesystem::exists("/dev/zero")) {
    DataFileReader zeros = console.openDataFile("/dev/zero");
    EXPECT_EQ(zeros.nextNumber(), 0.0);  // NUL bytes: an item without a number
  }
}

TEST_F(ConsoleFiles, ADataFileThatCannotBeOpenedOrReadIsFatal) {
  std::filesystem::create_directories(directory_ / "a_directory");
  struct Case {
    const char* name;
  } cases[] = {{"missing.dat"}, {"no_such_directory/cell.dat"}, {"a_directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console(terminal_, directory_);
    EXPECT_THROW(console.openDataFile(c.name), FatalError);
  }
}

TEST(ConsoleListing, AListingThatCannotBeWrittenIsFatal) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  MemoryTerminal terminal;
  Console console(terminal, "/dev");
  ListingFile& listing = console.createListing("full");
  listing.write("Cell:");
  listing.endLine();
  try {
    listing.flush();
    ADD_FAILURE() << "a full device must fail the flush";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), 57);
    EXPECT_STREQ(error.what(), "cannot write the listing file full");
  }
}

}  // namespace
}  // namespace durnix
