// The built program's standard output: what reaches it, and a standard output that cannot be
// written (full or closed), which is a fatal output error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace durnix {
namespace {

using test_support::ScratchDirectory;

// Where the program's standard output goes.
enum class Output { file, full, closed };

struct OutputRun {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out, err;
};

// Runs the program in a scratch directory with `input` on standard input; a non-empty
// `dataFile` is written as cell.dat there.
OutputRun runBuiltProgram(const std::vector<std::string>& arguments, const std::string& input,
                          Output output, const std::string& dataFile = "") {
  ScratchDirectory directory;
  directory.write("input.txt", input);
  if (!dataFile.empty()) directory.write("cell.dat", dataFile);
  std::vector<std::string> words = {DURNIX_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string outPath = output == Output::full ? "/dev/full" : "stdout.txt";

  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.path().c_str()) != 0) _exit(126);
    const int in = open("input.txt", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(in);
    close(out);
    close(err);
    if (output == Output::closed) close(STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  OutputRun run;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return run;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (output == Output::file) run.out = directory.read("stdout.txt");
  run.err = directory.read("stderr.txt");
  return run;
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
