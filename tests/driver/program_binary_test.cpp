// The built program end to end: its command line, its exit status and the scripted screens
// it writes when standard input and output are not a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver/program.h"
#include "support/child_process.h"
#include "support/scratch_directory.h"

namespace durnix {
namespace {

using test_support::ScratchDirectory;

using BinaryRun = test_support::ChildRun;

// Runs the program in `directory` with the given arguments, standard input from the file
// `inputPath` (relative to the directory, or absolute), standard output and error collected.
BinaryRun runBinary(const ScratchDirectory& directory, const std::vector<std::string>& arguments,
                    const std::string& inputPath) {
  test_support::ChildOptions options;
  options.directory = directory.path();
  options.inputPath = inputPath;
  return test_support::runChild(DURNIX_BINARY, arguments, options);
}

// `dataFile` is the content of the file, not its name: it is stored as cell.dat, and an empty
// string writes no file. Each call has a directory of its own, so a test that needs another file
// name makes the directory itself and calls runBinary.
BinaryRun runWithInput(const std::vector<std::string>& arguments, const std::string& input,
                       const std::string& dataFile = "") {
  ScratchDirectory directory;
  directory.write("input.txt", input);
  if (!dataFile.empty()) directory.write("cell.dat", dataFile);
  return runBinary(directory, arguments, "input.txt");
}

using ScriptedScreen = std::vector<std::string>;  // 25 rows, trailing blanks removed

// Splits the scripted output into screens; every screen must be 25 lines and a form feed.
std::vector<ScriptedScreen> screensOf(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = out.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "the output ends with a complete line";
    // EXPECT_NE records the failure but does not stop the function. Without this break, end + 1
    // would wrap from npos to 0 and the loop would start again from the first line without end.
    if (end == std::string::npos) break;
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  // A screen takes 26 lines, its 25 rows and one line that holds only the form feed.
  EXPECT_EQ(lines.size() % 26, 0u);
  std::vector<ScriptedScreen> screens;
  // The bound leaves out an incomplete last group: 60 lines give screens at k = 0 and 26, and the
  // remaining 8 are not read. The line count check above has already reported them.
  for (size_t k = 0; k + 26 <= lines.size(); k += 26) {
    EXPECT_EQ(lines[k + 25], "\f") << "screen " << screens.size() + 1;
    // The end iterator is exclusive, so rows k to k + 24 are copied and the form feed line is not.
    screens.emplace_back(lines.begin() + static_cast<long>(k),
                         lines.begin() + static_cast<long>(k + 25));
  }
  return screens;
}

TEST(ProgramBinary, HelpAndVersionGoToStandardOutput) {
  const BinaryRun help = runWithInput({"--help"}, "");
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(help.out.rfind("usage: durnix", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");

  const BinaryRun version = runWithInput({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("durnix ") + DURNIX_VERSION + "\n");
  EXPECT_EQ(version.err, "");
}

// A wrong command line ends with status 2.
TEST(ProgramBinary, TwoArgumentsGiveTheUsageOnStandardError) {
  // cell.dat exists here, so the empty standard output shows that the first file is not run before
  // the count of arguments is refused.
  const BinaryRun run = runWithInput({"cell.dat", "other.dat"}, "", "5,5,5,60,60,60,\"P\"");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("usage: durnix"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "") << "nothing is run";
}

TEST(ProgramBinary, AnOptionLookingPathIsAFileName) {
  // The leading ./ keeps the argument from being equal to the option --help while still naming a
  // file of that name.
  const BinaryRun missing = runWithInput({"./--help"}, "");
  EXPECT_EQ(missing.status, kFatalExitStatus);
  EXPECT_EQ(missing.err,
            "durnix: error 53: cannot open the data file ./--help: No such file or directory\n");
  EXPECT_EQ(missing.out.find("usage"), std::string::npos);
  EXPECT_EQ(missing.out.find("P R O G R A M"), std::string::npos);

  // runWithInput can store a data file only as cell.dat, so this directory is filled by hand.
  ScratchDirectory directory;
  directory.write("--help", "5,5,5,60,60,60,\"P\"");
  directory.write("input.txt", "");
  const BinaryRun present = runBinary(directory, {"./--help"}, "input.txt");
  EXPECT_EQ(present.status, 0);
  const std::vector<ScriptedScreen> screens = screensOf(present.out);
  ASSERT_FALSE(screens.empty());
  // Index 4 is row 5 of the screen. The primitive cell of edge 5 and angles 60 is that of a
  // face-centred cube of edge 5 x sqrt(2) = 7.071, whose volume is 353.6.
  EXPECT_EQ(screens.front()[4],
            "Convent Cell  cF   7.071   7.071   7.071  90.00  90.00  90.00     353.6");
}

TEST(ProgramBinary, EmptyInputShowsTheOpeningScreenAndEndsNormally) {
  ScratchDirectory directory;
  // /dev/null ends at the first read, so whatever is shown was drawn without a key.
  const BinaryRun run = runBinary(directory, {}, "/dev/null");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<ScriptedScreen> screens = screensOf(run.out);
  ASSERT_GE(screens.size(), 1u);
  EXPECT_EQ(screens.front()[1],
            " P R O G R A M    D u r n i x =================  (VERSION 30-oct-1990 )");
  EXPECT_EQ(screens.front()[23],
            "H = Help, C = Crit, D = Data, L = List, S = Super, T = Test, U = sUb, Q = Quit");
}

TEST(ProgramBinary, FullTestRunFromStandardInput) {
  const BinaryRun run = runWithInput({}, "T0\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<ScriptedScreen> screens = screensOf(run.out);
  ASSERT_FALSE(screens.empty());
  const std::string& top = screens.back()[0];
  // The full width is asserted first because substr throws when its start lies beyond the end, as
  // it could in a row whose trailing blanks were removed.
  ASSERT_EQ(top.size(), 80u) << top;
  EXPECT_EQ(top.substr(77), " 52");
}

TEST(ProgramBinary, DataFileRunsBeforeAnyKey) {
  // The blanks before the name are deliberate: the file is found only if they are dropped. With
  // empty input, the result on the first screen cannot come from a key.
  const BinaryRun run = runWithInput({"   cell.dat"}, "", "5,5,5,60,60,60,\"P\"\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<ScriptedScreen> screens = screensOf(run.out);
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.front()[4],
            "Convent Cell  cF   7.071   7.071   7.071  90.00  90.00  90.00     353.6");
}

// Input that ends while the program waits, for a key or for a line, is a normal end.
TEST(ProgramBinary, EndOfInputWhileWaitingEndsNormally) {
  struct Case {
    const char* what;
    const char* input;
  };
  // Each input stops one answer short. In the loop case S and 4 set the limit, the blank runs the
  // cell, y answers the first prompt and the input ends at the second.
  const Case cases[] = {
      {"at the menu", "H"},
      {"in the lattice entry", "D5\n"},
      {"at the criteria prompt", "C"},
      {"at the test number", "T"},
      {"at the cell loop prompt", "S4\n y"},
      {"after a wrong option", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BinaryRun run = runWithInput({}, c.input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // One screen would be only the opening menu; a second shows that the input given was acted on
    // before the end.
    EXPECT_GE(screensOf(run.out).size(), 2u);
  }
}

TEST(ProgramBinary, QuitEndsWithTheClosingScreen) {
  // The lower-case letter is accepted as well as the Q that the menu shows.
  const BinaryRun run = runWithInput({}, "q");
  EXPECT_EQ(run.status, 0);
  const std::vector<ScriptedScreen> screens = screensOf(run.out);
  ASSERT_EQ(screens.size(), 2u) << "the menu and the end";
  EXPECT_EQ(screens.back()[12], std::string(26, ' ') + "End of program Durnix");
}

}  // namespace
}  // namespace durnix
