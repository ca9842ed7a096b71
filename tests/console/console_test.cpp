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

// A prompt asked again at the same place finds the answer before it on the row: the line
// entry blanks the row from the echo position to column 80 before it reads, so that the row
// shows the line that was read and nothing else.
TEST(ConsoleReadLine, ClearsTheRowFromTheEchoPositionBeforeReading) {
  struct Case {
    const char* name;
    std::string before;  // the row before the prompt is printed again from column 3
    std::string label;
    const char* typed;
    std::string shown;  // the row after the line has been read
  } cases[] = {
      {"a shorter number", "  a  = [ 10.000]? 151", "a  = [ 10.000]", "10", "  a  = [ 10.000]? 10"},
      {"a shorter angle", "  alpha = [  90.00]? 180", "alpha = [  90.00]", "90",
       "  alpha = [  90.00]? 90"},
      {"an empty line", "  a  = [ 10.000]? 151", "a  = [ 10.000]", "", "  a  = [ 10.000]?"},
      {"text up to column 80", "  a  = [ 10.000]?" + std::string(63, 'z'), "a  = [ 10.000]", "5",
       "  a  = [ 10.000]? 5"},
      {"a prompt in the place of a longer one", std::string(60, 'x') + "? 2.75", "error:[0.1]",
       "0.05", "  error:[0.1]? 0.05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryTerminal terminal;
    terminal.queueLine(c.typed);
    Console console(terminal);
    console.moveTo(6, 1);
    console.print("row above");
    console.moveTo(8, 1);
    console.print("row below");
    console.moveTo(7, 1);
    console.print(c.before);
    console.moveTo(7, 1);
    console.print("  ");
    console.print(c.label);
    console.readLine("");
    ASSERT_EQ(terminal.waits().size(), 1u);
    EXPECT_EQ(terminal.waits().front().trimmedRow(7), "  " + c.label + "?")
        << "the old answer is gone while the line is typed";
    EXPECT_EQ(console.screen().trimmedRow(7), c.shown);
    EXPECT_EQ(console.screen().trimmedRow(6), "row above");
    EXPECT_EQ(console.screen().trimmedRow(8), "row below");
  }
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

// A screen kept by paintLater: painted, with what was printed over it, when it is looked at;
// dropped unpainted when the screen is cleared first, the colour left as it would have been.
TEST(ConsolePaintLater, PaintedWhenLookedAtAndDroppedWhenClearedFirst) {
  int paintings = 0;
  auto paint = [&paintings](Console& console) {
    ++paintings;
    console.clear();
    console.setColour(14);
    console.print("RESULT");
    console.setColour(15);
  };
  struct Case {
    const char* name;
    bool clearFirst;
    int paintings;
    const char* row1;
    const char* row24;
  } cases[] = {
      {"looked at by a wait", false, 1, "RESULT", "     >>>"},
      {"cleared before it is looked at", true, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paintings = 0;
    MemoryTerminal terminal;
    Console console(terminal);
    console.setColour(4);
    console.print("OLD SCREEN");
    console.paintLater(paint, 15);
    console.moveTo(24, 6);
    console.setColour(9);
    console.print(">>>");
    if (c.clearFirst) console.clear();
    terminal.queueKey("x");
    console.pollKey();
    EXPECT_EQ(paintings, c.paintings);
    ASSERT_EQ(terminal.waits().size(), 1u);
    const Screen& shown = terminal.waits()[0];
    EXPECT_EQ(shown.trimmedRow(1), c.row1);
    EXPECT_EQ(shown.trimmedRow(24), c.row24);
    // The colour the painting and the print over it left, also for a clear after a drop; the
    // painting clears in the colour of its time.
    EXPECT_EQ(shown.colour(), 9);
    EXPECT_EQ(shown.cell(25, 1).colour, c.clearFirst ? 9 : 4);
    if (!c.clearFirst) {
      EXPECT_EQ(shown.cell(1, 1).colour, 14);
      EXPECT_EQ(shown.cell(24, 6).colour, 9);
    }
  }
}

// A terminal that shows the screen while the program works gets every screen at once.
TEST(ConsolePaintLater, PaintedAtOnceForATerminalThatShowsWork) {
  struct ShowingTerminal : MemoryTerminal {
    bool showsWork() const override { return true; }
  } terminal;
  Console console(terminal);
  int paintings = 0;
  console.paintLater(
      [&paintings](Console& c) {
        ++paintings;
        c.clear();
        c.print("RESULT");
      },
      7);
  EXPECT_EQ(paintings, 1);
  console.clear();
  EXPECT_EQ(paintings, 1);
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
  EXPECT_TRUE(reader.truncated());
  EXPECT_EQ(reader.nextNumber(), std::nullopt);
  if (std::filesystem::exists("/dev/zero")) {
    DataFileReader zeros = console.openDataFile("/dev/zero");
    EXPECT_TRUE(zeros.truncated());
    EXPECT_EQ(zeros.nextNumber(), 0.0);  // NUL bytes: an item without a number
    EXPECT_TRUE(zeros.lastItemCut()) << "the item of NUL bytes goes on beyond the megabyte";
  }
}

// A file of at most a megabyte is read whole; one byte more and only its first megabyte is.
TEST_F(ConsoleFiles, ADataFileOfAMegabyteIsReadWhole) {
  constexpr size_t kMegabyte = 1 << 20;
  const std::string cell = "5,5,5,60,60,60,PQ";
  struct Case {
    size_t size;
    bool truncated;
  } cases[] = {{kMegabyte - 1, false}, {kMegabyte, false}, {kMegabyte + 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    {
      std::ofstream file(directory_ / "cell.dat", std::ios::binary);
      file << std::string(c.size - cell.size(), ' ') << cell;
    }
    Console console(terminal_, directory_);
    DataFileReader reader = console.openDataFile("cell.dat");
    EXPECT_EQ(reader.truncated(), c.truncated);
    for (int k = 0; k < 6; ++k) reader.nextNumber();
    EXPECT_EQ(reader.nextText(), c.truncated ? "P" : "PQ") << "the cut falls in the symbol";
    EXPECT_EQ(reader.lastItemCut(), c.truncated);
  }
}

TEST_F(ConsoleFiles, ADataFileThatCannotBeOpenedOrReadIsFatal) {
  std::filesystem::create_directories(directory_ / "a_directory");
  struct Case {
    std::string name;
    int number;
    std::string message;
  } cases[] = {
      {"missing.dat", 53, "cannot open the data file missing.dat: No such file or directory"},
      {"no_such_directory/cell.dat", 53,
       "cannot open the data file no_such_directory/cell.dat: No such file or directory"},
      {"a_directory", 57, "cannot read the data file a_directory"},
      // A name that holds control bytes is quoted with its stand-ins: the message goes to a
      // terminal.
      {"x\x1b]2;TITLE\x07.dat", 53,
       "cannot open the data file x?]2;TITLE?.dat: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console(terminal_, directory_);
    try {
      console.openDataFile(c.name);
      ADD_FAILURE() << "no error";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.number(), c.number);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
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
