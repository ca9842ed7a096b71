// The built program's standard output: what reaches it, and a standard output that cannot be
// written (full or closed), which is a fatal output error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_directory.h"

namespace durnix {
namespace {

using test_support::ScratchDirectory;

// Where the program's standard output goes.
enum class Output { file, full, closed };

using OutputRun = test_support::ChildRun;

// Runs the program in a scratch directory with `input` on standard input; a non-empty
// `dataFile` is written as cell.dat there.
OutputRun runBuiltProgram(const std::vector<std::string>& arguments, const std::string& input,
                          Output output, const std::string& dataFile = "") {
  ScratchDirectory directory;
  if (!dataFile.empty()) directory.write("cell.dat", dataFile);
  test_support::ChildOptions options;
  options.directory = directory.path();
  options.input = input;
  if (output == Output::full) options.outputPath = "/dev/full";
  options.closeOutput = output == Output::closed;
  return test_support::runChild(DURNIX_BINARY, arguments, options);
}

constexpr const char* kFull = "No space left on device";
constexpr const char* kClosed = "Bad file descriptor";

TEST(ProgramOutput, AStandardOutputThatCannotBeWrittenIsAFatalOutputError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* input;
    Output output;
    const char* err;
  } cases[] = {
      {"full, a test run", {}, "T0\n", Output::full, kFull},
      {"full, ending at once", {}, "", Output::full, kFull},
      {"closed, a test run", {}, "T0\n", Output::closed, kClosed},
      {"closed, quitting", {}, "Q", Output::closed, kClosed},
      {"full, the data file run", {"cell.dat"}, "", Output::full, kFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OutputRun run = runBuiltProgram(c.arguments, c.input, c.output, "5,5,5,60,60,60,\"P\"\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              std::string("durnix: error 57: cannot write the screen to standard output: ") +
                  c.err + "\n");
  }
}

// The help and the version are written to standard output as well.
TEST(ProgramOutput, HelpAndVersionThatCannotBeWrittenAreFatal) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    for (Output output : {Output::full, Output::closed}) {
      const OutputRun run = runBuiltProgram({option}, "", output);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, std::string("durnix: error 57: cannot write to standard output: ") +
                             (output == Output::full ? kFull : kClosed) + "\n");
    }
  }
}

// A fatal error found before the first screen is reported first; the lost last screen
// follows it as a second error.
TEST(ProgramOutput, AnEarlierFatalErrorIsStillReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const OutputRun run = runBuiltProgram({"missing.dat"}, "", Output::full);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "durnix: error 53: cannot open the data file missing.dat: No such file or directory\n"
            "durnix: error 57: cannot write the screen to standard output: No space left on "
            "device\n");
}

// The scripted screens carry no control byte typed in the input: a title-setting sequence
// typed as a cell parameter shows with '?' for its ESC and BEL.
TEST(ProgramOutput, TypedControlBytesDoNotReachTheScreens) {
  const OutputRun run = runBuiltProgram({}, "D\033]2;INJECTED\007\n\n\n\n\n\n\nQ", Output::file);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("? ?]2;INJECTED?"), std::string::npos);
  for (size_t k = 0; k < run.out.size(); ++k) {
    const char c = run.out[k];
    ASSERT_TRUE((c >= ' ' && c <= '~') || c == '\n' || c == '\f')
        << "byte " << static_cast<int>(static_cast<unsigned char>(c)) << " at " << k;
  }
}

}  // namespace
}  // namespace durnix
