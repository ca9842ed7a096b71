// The command line's input options: -r, --files-from with -0, --verbose, and their errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch/options.h"

namespace durnix::batch {
namespace {

// Checks how the command line's file names, directories and lists become one flat list of input
// files, and how uses that cannot work are reported. parse puts the program name in front, as
// argv[0], and passes pointers into its own copy of the arguments, which last only until it
// returns. The fixture builds a small tree on disk for each test, and a test fills the list file
// before it parses.
CommandLine parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "durnix-batch");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

class InputOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("durnix-options-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, which would add files to
    // the walk.
    std::filesystem::remove_all(root_);
    // readme.txt is there to be passed over: a walk of d gives only the other two files.
    for (const char* name : {"d/b.cif", "d/a/x.pdb.gz", "d/a/readme.txt", "list"}) {
      std::filesystem::create_directories((root_ / name).parent_path());
      std::ofstream(root_ / name) << "x";
    }
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string path(const std::string& name) const { return (root_ / name).string(); }
  void writeList(const std::string& contents) const {
    std::ofstream(root_ / "list", std::ios::binary) << contents;
  }
  std::filesystem::path root_;
};

TEST_F(InputOptions, DirectoriesAndListsBecomeTheFiles) {
  // The directory's files take its place after first.csv, in path order: a/x.pdb.gz comes before
  // b.cif.
  const CommandLine recursive = parse({"-r", "first.csv", path("d")});
  ASSERT_TRUE(recursive.options.has_value()) << recursive.err;
  EXPECT_EQ(
      recursive.options->files,
      (std::vector<std::string>{"first.csv", path("d") + "/a/x.pdb.gz", path("d") + "/b.cif"}));
  EXPECT_FALSE(recursive.options->verbose);

  // The explicit length keeps the null bytes, at the first of which a plain C string would end;
  // the - 1 drops the terminator the compiler adds, leaving 22 bytes.
  writeList(std::string("one.cif\0two\nlines.res\0", sizeof "one.cif\0two\nlines.res\0" - 1));
  const CommandLine listed = parse({"--files-from", path("list"), "-0", "--verbose", "zero.pdb"});
  ASSERT_TRUE(listed.options.has_value()) << listed.err;
  // Files named on the command line come before the listed ones, and with -0 a line end is part of
  // a name.
  EXPECT_EQ(listed.options->files,
            (std::vector<std::string>{"zero.pdb", "one.cif", "two\nlines.res"}));
  EXPECT_TRUE(listed.options->verbose);

  // A listed directory is walked with -r too.
  writeList(path("d") + "\r\n");
  const CommandLine both = parse({"--files-from", path("list"), "--recursive"});
  ASSERT_TRUE(both.options.has_value()) << both.err;
  EXPECT_EQ(both.options->files,
            (std::vector<std::string>{path("d") + "/a/x.pdb.gz", path("d") + "/b.cif"}));
}

TEST_F(InputOptions, WrongUsesAreCommandLineErrors) {
  writeList("");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"-0", "x.cif"}, "--null needs --files-from"},
      {{"--files-from", "-", "-"},
       "standard input cannot be both the list of --files-from and an input file"},
      {{"--files-from", path("none")},
       "--files-from: the list " + path("none") + " cannot be opened: No such file or directory"},
      {{"--files-from", path("list")}, "no input file (give - for standard input)"},
  };
  // Each message is compared whole, with the hint after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const CommandLine line = parse(c.arguments);
    EXPECT_FALSE(line.options.has_value());
    EXPECT_EQ(line.status, 2);
    EXPECT_EQ(line.err, "durnix-batch: " + c.message + "\nRun with --help for more information.\n");
  }
}

}  // namespace
}  // namespace durnix::batch
