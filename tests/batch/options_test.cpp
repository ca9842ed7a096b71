// The command line of durnix-batch: defaults, every option, and wrong command lines.
#include "batch/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace durnix::batch {
namespace {

// Checks what parseCommandLine makes of the arguments alone: the settings it fills in, the limits
// it accepts, and the status and text it gives when there is nothing to run. parse puts the
// program name in front, as argv[0], and passes pointers into its own copy of the arguments, which
// last only until it returns. A test first looks at whether options has a value: with one it reads
// the settings, without one it reads status, out and err.
CommandLine parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "durnix-batch");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(ParseCommandLine, DefaultsAsTheConsoleStarts) {
  const CommandLine line = parse({"cells.csv", "-"});
  ASSERT_TRUE(line.options.has_value()) << line.err;
  const BatchOptions& o = *line.options;
  // The - for standard input stays in the list as an ordinary entry, in the order given.
  EXPECT_EQ(o.files, (std::vector<std::string>{"cells.csv", "-"}));
  EXPECT_EQ(o.input, InputFormat::automatic);
  EXPECT_EQ(o.output.format, OutputFormat::text);
  EXPECT_EQ(o.output.levels, Levels::all);
  EXPECT_EQ(o.analysis.axisCriterion, 1.0f);
  EXPECT_EQ(o.analysis.experimentalError, 0.1f);
  EXPECT_EQ(o.analysis.loop, CellLoop::none);
  EXPECT_EQ(o.analysis.determinantLimit, 1);
  // The loop is held twice, for the analysis and for the output, and both copies have to agree.
  EXPECT_EQ(o.output.loop, CellLoop::none);
  EXPECT_EQ(o.userMatrix, TransformMatrix::identity());
  // The default is compared with the function that supplies it, not with a number, so the test
  // does not depend on the machine.
  EXPECT_EQ(o.threads, defaultThreads());
  EXPECT_GE(o.threads, 1);
  EXPECT_FALSE(o.quiet);
}

TEST(ParseCommandLine, EveryOption) {
  // CIF in capitals shows that the input format is matched without regard to case, the blank
  // inside the matrix text that spaces after a comma are accepted, and -- that what follows is a
  // file even when it starts with a dash.
  const CommandLine line = parse(
      {"--input",   "CIF",     "--format", "jsonl", "--levels", "first",    "--criterion",
       "2",         "--error", "0.05",     "--sub", "3",        "--matrix", "0,1,0, 1,0,0,0,0,-1",
       "--threads", "3",       "--quiet",  "a.cif", "--",       "-b.cif"});
  ASSERT_TRUE(line.options.has_value()) << line.err;
  const BatchOptions& o = *line.options;
  EXPECT_EQ(o.files, (std::vector<std::string>{"a.cif", "-b.cif"}));
  EXPECT_EQ(o.input, InputFormat::cif);
  EXPECT_EQ(o.output.format, OutputFormat::jsonl);
  EXPECT_EQ(o.output.levels, Levels::first);
  EXPECT_EQ(o.analysis.axisCriterion, 2.0f);
  EXPECT_EQ(o.analysis.experimentalError, 0.05f);
  EXPECT_EQ(o.analysis.loop, CellLoop::sub);
  EXPECT_EQ(o.analysis.determinantLimit, 3);
  EXPECT_EQ(o.output.loop, CellLoop::sub);
  EXPECT_EQ(o.output.determinantLimit, 3);
  // The nine numbers are read row by row and the indices count from 1: the second number is m(1,
  // 2), the fourth m(2, 1) and the ninth m(3, 3). The comparison relies on the elements not set
  // here being zero.
  TransformMatrix m;
  m(1, 2) = 1;
  m(2, 1) = 1;
  m(3, 3) = -1;
  EXPECT_EQ(o.userMatrix, m);
  EXPECT_EQ(o.threads, 3);
  EXPECT_TRUE(o.quiet);

  const CommandLine super = parse({"--super", "4", "--format", "csv", "x"});
  ASSERT_TRUE(super.options.has_value()) << super.err;
  EXPECT_EQ(super.options->analysis.loop, CellLoop::super);
  EXPECT_EQ(super.options->analysis.determinantLimit, 4);
  EXPECT_EQ(super.options->output.format, OutputFormat::csv);
  // The limits themselves are allowed.
  const CommandLine limits = parse({"--criterion", "5", "--error", "1", "x"});
  ASSERT_TRUE(limits.options.has_value()) << limits.err;
  EXPECT_EQ(limits.options->analysis.axisCriterion, 5.0f);
  EXPECT_EQ(limits.options->analysis.experimentalError, 1.0f);
  // The lower limits differ: an error of 0 is accepted, while the criterion has to be at least
  // 0.01.
  const CommandLine low = parse({"--criterion", "0.01", "--error", "0", "x"});
  ASSERT_TRUE(low.options.has_value()) << low.err;
  // The comparison is exact, so the limit has to arrive as the same single-precision value as the
  // literal.
  EXPECT_EQ(low.options->analysis.axisCriterion, 0.01f);
  // A determinant of 0.001 is the smallest the console accepts.
  const CommandLine smallest = parse({"--matrix", "0.1,0,0,0,0.1,0,0,0,0.1", "x"});
  ASSERT_TRUE(smallest.options.has_value()) << smallest.err;
}

// Several rows sit just beyond a limit that the test above accepts. The matrix 0.05, 0.1, 0.19 on
// the diagonal has the determinant 0.00095, just under 0.001, whereas 0.1 three times is accepted.
// In 1,0,0,0,1,0,1,0,0 the first and third rows are equal, so the determinant is 0. 1e39 is a
// valid number but exceeds the largest float, about 3.4e38, and so gets a message of its own.
TEST(ParseCommandLine, WrongCommandLinesEndWithStatus2AndAMessage) {
  struct Case {
    std::vector<std::string> arguments;
    const char* firstLine;
  } cases[] = {
      {{}, "durnix-batch: no input file (give - for standard input)"},
      {{"--criterion", "6", "x"},
       "durnix-batch: --criterion: 6 is out of range (0.01 to 5 degrees)"},
      {{"--criterion", "0", "x"},
       "durnix-batch: --criterion: 0 is out of range (0.01 to 5 degrees)"},
      {{"--criterion", "-1", "x"},
       "durnix-batch: --criterion: -1 is out of range (0.01 to 5 degrees)"},
      {{"--criterion", "one", "x"},
       "durnix-batch: --criterion: \"one\" is not a number of degrees"},
      {{"--error", "1.5", "x"},
       "durnix-batch: --error: 1.5 is out of range (0 or more, at most 1 degree)"},
      {{"--error", "-0.1", "x"},
       "durnix-batch: --error: -0.1 is out of range (0 or more, at most 1 degree)"},
      {{"--super", "5", "x"}, "durnix-batch: --super: 5 is out of range (2, 3 or 4)"},
      {{"--sub", "1", "x"}, "durnix-batch: --sub: 1 is out of range (2, 3 or 4)"},
      {{"--sub", "2.5", "x"}, "durnix-batch: --sub: \"2.5\" is not a whole number"},
      {{"--super", "2", "--sub", "2", "x"}, "durnix-batch: --super excludes --sub"},
      {{"--format", "xml", "x"}, "durnix-batch: --format: xml not in {text,jsonl,csv,summary}"},
      {{"--levels", "some", "x"}, "durnix-batch: --levels: some not in {all,first,metric}"},
      {{"--input", "xml", "x"}, "durnix-batch: --input: unknown input format \"xml\""},
      {{"--matrix", "1,0,0,0,1,0", "x"},
       "durnix-batch: --matrix: \"1,0,0,0,1,0\" is not nine numbers m11,m12,...,m33"},
      {{"--matrix", "1,0,0,0,1,0,0,0,z", "x"},
       "durnix-batch: --matrix: \"1,0,0,0,1,0,0,0,z\" is not nine numbers m11,m12,...,m33"},
      {{"--criterion", "0.001", "x"},
       "durnix-batch: --criterion: 0.001 is out of range (0.01 to 5 degrees)"},
      {{"--matrix", "1e39,0,0,0,1,0,0,0,1", "x"},
       "durnix-batch: --matrix: \"1e39,0,0,0,1,0,0,0,1\" has an element beyond the "
       "single-precision range"},
      {{"--matrix", "1,0,0,0,1,0,1,0,0", "x"},
       "durnix-batch: --matrix: \"1,0,0,0,1,0,1,0,0\" is singular (determinant below 0.001)"},
      {{"--matrix", "0.05,0,0,0,0.1,0,0,0,0.19", "x"},
       "durnix-batch: --matrix: \"0.05,0,0,0,0.1,0,0,0,0.19\" is singular (determinant below "
       "0.001)"},
      {{"--threads", "0", "x"}, "durnix-batch: --threads: 0 is out of range (1 to 4096)"},
      {{"--frobnicate", "x"},
       "durnix-batch: The following argument was not expected: --frobnicate"},
  };
  for (const Case& c : cases) {
    // The first row has no arguments, and front() must not be called on an empty vector.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    const CommandLine line = parse(c.arguments);
    EXPECT_FALSE(line.options.has_value());
    EXPECT_EQ(line.status, 2);
    EXPECT_EQ(line.out, "");
    // Only the first line is compared here; the hint is looked for separately, so other text may
    // stand between them.
    EXPECT_EQ(line.err.substr(0, line.err.find('\n')), c.firstLine);
    EXPECT_NE(line.err.find("\nRun with --help for more information.\n"), std::string::npos);
  }
}

// Both requests leave options empty just as an error does, so status 0 and the text in out are
// what tell them apart from a wrong command line.
TEST(ParseCommandLine, HelpAndVersion) {
  const CommandLine help = parse({"--help"});
  EXPECT_FALSE(help.options.has_value());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // Only the presence of each name is checked, which leaves the wording and layout of the help
  // free to change.
  for (const char* option : {"--input", "--format", "--levels", "--criterion", "--error", "--super",
                             "--sub", "--matrix", "--threads", "--quiet", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const CommandLine version = parse({"--version"});
  EXPECT_FALSE(version.options.has_value());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("durnix-batch ") + DURNIX_VERSION + "\n");
}

}  // namespace
}  // namespace durnix::batch
