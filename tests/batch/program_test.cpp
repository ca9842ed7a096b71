// durnix-batch end to end: files of every format, broken files, standard input, the order of
// the output over threads, the exit status and the messages on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "formats/reader_support.h"
#include "program_run.h"
#include "support/json_lines.h"
#include "support/scratch_directory.h"

namespace durnix::batch {
namespace {

using formats::test::fixture;
using nlohmann::json;
using test::runBatchProgram;

using test_support::jsonLines;

// Sums the results over all objects. Using at() makes an object without the key throw, which fails
// the test, where a lenient lookup would count it as zero.
size_t resultCount(const std::vector<json>& objects) {
  size_t count = 0;
  for (const json& o : objects) count += o.at("results").size();
  return count;
}

TEST(BatchProgram, EveryFormatToJsonLinesInInputOrder) {
  const std::vector<std::string> files = {"cells.dat",     "cells.csv",    "cells.txt",
                                          "molecules.cif", "lysozyme.cif", "entries.pdb",
                                          "glycine.ins",   "centred.res"};
  std::vector<std::string> arguments = {"--format", "jsonl", "--quiet"};
  for (const std::string& file : files) arguments.push_back(fixture(file));
  const test::ProgramRun run = runBatchProgram(arguments);
  EXPECT_EQ(run.status, 1);  // the truncated CRYST1 record
  const std::vector<json> objects = jsonLines(run.out);
  std::vector<std::string> ids;
  for (const json& o : objects) {
    EXPECT_EQ(o.at("schema"), 1);
    ids.push_back(o.at("id"));
  }
  const std::string dat = fixture("cells.dat");
  const std::vector<std::string> expected = {dat + ":1",
                                             dat + ":2",
                                             dat + ":3",
                                             dat + ":5",
                                             dat + ":5",
                                             "glycine, alpha",
                                             "say \"urea\"",
                                             "corundum",
                                             fixture("cells.csv") + ":6",
                                             "two\nlines",
                                             "cell one",
                                             "urea",
                                             "global",
                                             "glycine_alpha",
                                             "urea",
                                             "corundum",
                                             "1LYZ_LIKE",
                                             "1AAA",
                                             "2BBB",
                                             "3CCC",
                                             "4DDD",
                                             "4DDD",
                                             "glycine in P2(1)/n",
                                             "Cc test"};
  EXPECT_EQ(ids, expected);
  // Each object falls into exactly one class, with an error taking precedence over a skip. Of the
  // 24 objects 1 has an error and 2 are skipped, which leaves 21 that must each have a result.
  size_t errors = 0, skipped = 0, analysed = 0;
  for (const json& o : objects) {
    if (!o.at("error").is_null()) {
      ++errors;
    } else if (!o.at("skipped").is_null()) {
      ++skipped;
    } else {
      ++analysed;
      EXPECT_FALSE(o.at("results").empty()) << o.at("id");
    }
  }
  EXPECT_EQ(errors, 1u);
  EXPECT_EQ(skipped, 2u);
  // The summary is checked against counts taken from the records themselves, so the two streams
  // must agree. It is printed in spite of --quiet.
  EXPECT_EQ(run.err, "durnix-batch: 8 files, 24 cells: " + std::to_string(analysed) +
                         " analysed, " + std::to_string(resultCount(objects)) +
                         " results, 1 error, 2 skipped\n");
  // The uncertainties of the CIF reach the output.
  EXPECT_EQ(objects[13].at("input").at("su"),
            json::parse("[0.0002,0.0005,0.0002,null,0.003,null]"));
}

TEST(BatchProgram, BrokenFilesGiveErrorRecordsAndTheBatchGoesOn) {
  const std::string missing = fixture("no-such-file.dat");
  const std::string directory = fixture("");
  const test::ProgramRun run =
      runBatchProgram({"--format", "jsonl", fixture("broken.dat"), missing, directory,
                       fixture("broken_missing_item.cif"), fixture("broken_truncated.cif")});
  EXPECT_EQ(run.status, 1);
  const std::vector<json> objects = jsonLines(run.out);
  // The id is the cell's name where it has one, and the place is always the file, with the line
  // where one applies. A file that cannot be read has no line, so its path serves as both.
  struct Case {
    std::string id, place;
    const char* error;  // null: analysed
  } cases[] = {
      {fixture("broken.dat") + ":1", fixture("broken.dat") + ":1", nullptr},
      {fixture("broken.dat") + ":2", fixture("broken.dat") + ":2", "b: \"1l.2\" is not a number"},
      {fixture("broken.dat") + ":3", fixture("broken.dat") + ":3",
       "unknown lattice symbol \"Q\" (P, A, B, C, F, I, R or X)"},
      {fixture("broken.dat") + ":4", fixture("broken.dat") + ":4",
       "impossible cell: the volume is imaginary"},
      {fixture("broken.dat") + ":5", fixture("broken.dat") + ":5",
       "the file ends within the cell after 4 of its 7 fields (a, b, c, alpha, beta, gamma, "
       "lattice symbol)"},
      {missing, missing, "cannot be opened: No such file or directory"},
      {directory, directory, "is a directory"},
      {"no_c", fixture("broken_missing_item.cif") + ":1", "missing _cell_length_c"},
      {"unknown_symbol", fixture("broken_missing_item.cif") + ":9",
       "_symmetry_space_group_name_H-M \"Q 21/n\": no lattice letter P, A, B, C, F, I, R or H"},
      {"text_in_number", fixture("broken_missing_item.cif") + ":18",
       "_cell_angle_beta: \"111.74O\" is not a number"},
      {"no_symbol", fixture("broken_missing_item.cif") + ":27",
       "no space-group symbol (_space_group_name_H-M_alt or _symmetry_space_group_name_H-M)"},
      {"complete", fixture("broken_truncated.cif") + ":1", nullptr},
      {"cut_short", fixture("broken_truncated.cif") + ":10",
       "CIF syntax error at line 15: unterminated text field"},
  };
  // An assertion rather than an expectation, because the loop below indexes both arrays with the
  // same number and would run past the end of the cases if there were more objects.
  ASSERT_EQ(objects.size(), std::size(cases));
  for (size_t i = 0; i < objects.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.place);
    EXPECT_EQ(objects[i].at("id"), c.id);
    EXPECT_EQ(objects[i].at("place"), c.place);
    if (c.error == nullptr) {
      EXPECT_TRUE(objects[i].at("error").is_null()) << objects[i].at("error");
      EXPECT_FALSE(objects[i].at("results").empty());
    } else {
      EXPECT_EQ(objects[i].at("error"), c.error);
      EXPECT_TRUE(objects[i].at("results").empty());
    }
  }
  // Only the two files that could not be read are reported here; errors of single cells stay in
  // their records. Those two count as errors but not as cells: 13 records less 2 give 11 cells,
  // and 2 analysed of 13 leave 11 errors.
  EXPECT_EQ(run.err, "durnix-batch: " + missing +
                         ": cannot be opened: No such file or directory\n" +
                         "durnix-batch: " + directory + ": is a directory\n" +
                         "durnix-batch: 5 files, 11 cells: 2 analysed, " +
                         std::to_string(resultCount(objects)) +
                         " results, 11 errors (2 files not read), 0 skipped\n");
}

TEST(BatchProgram, StandardInputAndAllAnalysedIsStatus0) {
  const test::ProgramRun run =
      runBatchProgram({"--format", "jsonl", "--levels", "first", "-"}, "5 5 5 60 60 60 \"P\"\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<json> objects = jsonLines(run.out);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].at("id"), "<stdin>:1");
  ASSERT_EQ(objects[0].at("results").size(), 1u);
  // Three equal edges at 60 degrees span the primitive cell of a face-centred cubic lattice, here
  // with a cubic edge of 5 times the square root of 2, about 7.07. With only the first level asked
  // for, this is the single result.
  EXPECT_EQ(objects[0].at("results")[0].at("bravais"), "cF");
  EXPECT_EQ(objects[0].at("results")[0].at("verdict"), "metric");
  EXPECT_EQ(run.err, "durnix-batch: 1 file, 1 cell: 1 analysed, 1 result, 0 errors, 0 skipped\n");
}

TEST(BatchProgram, AFailedWriteIsFatal) {
  // Writing to /dev/full fails with "no space left", as on a full disk. The comparison of standard
  // error below is exact, so the usual summary must not follow the message.
  const test::ProgramRun run = runBatchProgram({fixture("cells.csv")}, "", "/dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "durnix-batch: error: cannot write to standard output: No space left on device\n");
}

TEST(BatchProgram, CommandLineErrorsHelpAndVersion) {
  const test::ProgramRun wrong = runBatchProgram({"--criterion", "7", "x"});
  // Status 2 is for a command line that cannot be used, including an empty one, and sets it apart
  // from the 1 of runs with bad records or a failed write. Nothing may reach standard output then.
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err,
            "durnix-batch: --criterion: 7 is out of range (0.01 to 5 degrees)\n"
            "Run with --help for more information.\n");
  const test::ProgramRun none = runBatchProgram({});
  EXPECT_EQ(none.status, 2);
  const test::ProgramRun version = runBatchProgram({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("durnix-batch ") + DURNIX_VERSION + "\n");
  const test::ProgramRun help = runBatchProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--super"), std::string::npos);
}

// A table of random cells, some centred, in CSV.
std::string randomTable(size_t count) {
  // The fixed seed gives every call in a test run the same cells. Angles from 60 to 120 degrees
  // keep the cells possible: the three add up to less than 360, and none exceeds the sum of the
  // other two. One test relies on this by expecting status 0 for the table.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> edge(3, 30), angle(60, 120);
  const char* centrings[] = {"P", "C", "I", "F", "R", "A"};
  std::ostringstream table;
  table << "id,a,b,c,alpha,beta,gamma,centring\n";
  table.precision(6);
  for (size_t n = 0; n < count; ++n) {
    table << "cell" << n << ',' << edge(random) << ',' << edge(random) << ',' << edge(random) << ','
          << angle(random) << ',' << angle(random) << ',' << angle(random) << ','
          << centrings[n % 6] << '\n';
  }
  return table.str();
}

TEST(BatchProgram, TheOutputIsTheSameOnAnyNumberOfThreads) {
  const std::string table = randomTable(3000);
  for (const char* format : {"jsonl", "text", "csv"}) {
    SCOPED_TRACE(format);
    const test::ProgramRun one =
        runBatchProgram({"--format", format, "--threads", "1", "-"}, table);
    // Without this, runs that all print nothing would compare as equal and pass.
    ASSERT_FALSE(one.out.empty());
    for (const char* threads : {"2", "5", "16"}) {
      const test::ProgramRun many =
          runBatchProgram({"--format", format, "--threads", threads, "-"}, table);
      EXPECT_EQ(many.status, one.status);
      EXPECT_TRUE(many.out == one.out) << threads << " threads";
      EXPECT_EQ(many.err, one.err);
    }
  }
}

// Runs durnix-batch on `input` as standard input, its standard error on a terminal (a
// pseudo-terminal) or in a file, its standard output on the same terminal or in /dev/null.
// What the terminal received (standard error's file when it is not on the terminal).
std::string terminalRun(const std::vector<std::string>& arguments, const std::string& input,
                        bool errorOnTerminal, bool outputOnTerminal = false) {
  test_support::ScratchDirectory directory;
  directory.write("stdin.txt", input);
  const std::string inputFile = (directory.path() / "stdin.txt").string();
  const std::string errorFile = (directory.path() / "stderr.txt").string();
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  // The callers look for particular text in what is returned, so this string makes their tests
  // fail with a readable reason.
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no terminal";
  const std::string slave = ptsname(master);
  const pid_t child = fork();
  if (child == 0) {
    // The terminal is opened in the child alone. If the parent held it open too, the read loop
    // below would never see the end and would block after the child had exited.
    const int terminal = open(slave.c_str(), O_RDWR);
    const int in = open(inputFile.c_str(), O_RDONLY);
    const int error =
        errorOnTerminal ? terminal : open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = outputOnTerminal ? terminal : open("/dev/null", O_WRONLY);
    // _exit, here and after execv, ends the child without running the exit handlers and flushing
    // the buffers it copied from the test process.
    if (terminal < 0 || in < 0 || error < 0 || out < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    close(master);
    close(terminal);
    // execv takes pointers to writable characters and a null at the end. The pointers refer to the
    // strings in copies, so these must be complete before the first pointer is taken and must live
    // until the call.
    std::vector<std::string> copies = arguments;
    copies.push_back("-");
    std::string program = DURNIX_BATCH_BINARY;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Everything until the child has closed the terminal (EIO), however long it takes.
  std::string shown;
  char buffer[4096];
  while (true) {
    const ssize_t count = read(master, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    shown.append(buffer, static_cast<size_t>(count));
  }
  // Needed for more than reaping the child: when neither stream is on the terminal, the child
  // closes it before execv and the loop above ends early. Only after this wait is the error file
  // complete and ready to be read.
  waitpid(child, nullptr, 0);
  close(master);
  return errorOnTerminal ? shown : directory.read("stderr.txt");
}

// Long and short are the test's choice: a run of any speed has taken 0 s, and none of its
// size takes a day.
TEST(BatchProgram, TheProgressLineOnlyOnATerminalAndOnlyForLongRuns) {
  // With a pause of 0 the line may show at once. A carriage return and two spaces open a drawn
  // line, and the escape sequence ESC [ K erases the rest of the row, so a shorter line leaves
  // nothing of a longer one behind.
  const std::string table = randomTable(1000);
  const std::vector<std::string> longRun = {"--threads", "1", "--progress-after", "0"};
  const std::string shown = terminalRun(longRun, table, true);
  EXPECT_NE(shown.find("\r  "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" cells/s\x1b[K"), std::string::npos) << shown;
  // The line is cleared before the summary.
  EXPECT_NE(shown.find("\r\x1b[Kdurnix-batch: 1 file, 1000 cells: "), std::string::npos);
  // --quiet, a short run, and standard error in a file show none.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool onTerminal;
  } cases[] = {
      {"quiet", {"--threads", "1", "--progress-after", "0", "--quiet"}, true},
      {"short", {"--threads", "1", "--progress-after", "86400"}, true},
      {"in a file", longRun, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string err = terminalRun(c.arguments, table, c.onTerminal);
    EXPECT_EQ(err.find("cells/s"), std::string::npos) << err;
    EXPECT_EQ(err.find("\x1b[K"), std::string::npos) << err;
    // These 34 characters must stand at the very start, so nothing may come before the summary.
    // The rest is left out, since it holds the counts of the analysis.
    EXPECT_EQ(err.substr(0, 34), "durnix-batch: 1 file, 1000 cells: ") << err;
  }
  // The pause is whole seconds, up to a day.
  struct Wrong {
    const char* value;
    const char* reason;
  } wrongs[] = {{"1.5", "\"1.5\" is not a whole number"},
                {"-1", "-1 is out of range (0 to 86400)"},
                {"86401", "86401 is out of range (0 to 86400)"},
                {"1e30", "1e30 is out of range (0 to 86400)"}};
  // Both limits of the range are inclusive: 0 and 86400, the seconds of a day, are accepted by the
  // runs above, and 86401 is not. 1e30 is a whole number, so it is refused for its range, unlike
  // 1.5.
  for (const Wrong& w : wrongs) {
    SCOPED_TRACE(w.value);
    const test::ProgramRun run = runBatchProgram({"--progress-after", w.value, "-"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("durnix-batch: --progress-after: ") + w.reason +
                           "\nRun with --help for more information.\n");
  }
}

// With the records on the same terminal, each line of output starts in the first column: the
// progress line is cleared before records are written and drawn again after them.
TEST(BatchProgram, TheProgressLineLeavesTheRowToRecordsOnTheSameTerminal) {
  const std::string table = randomTable(1000);
  const std::vector<std::string> arguments = {"--format",         "csv", "--threads", "1",
                                              "--progress-after", "0"};
  std::string shown = terminalRun(arguments, table, true, true);
  std::vector<std::string> plain = arguments;
  plain.push_back("-");
  // The same arguments with standard error collected instead of on a terminal: no progress line is
  // drawn, so this run gives the bare records and summary to compare with.
  const test::ProgramRun expected = runBatchProgram(plain, table);
  ASSERT_EQ(expected.status, 0) << expected.err;
  // The line drawn, cleared, and a record after it in its row's first column.
  EXPECT_NE(shown.find("\x1b[K\r\x1b[Kcell"), std::string::npos) << shown.substr(0, 2000);
  // Every line drawn is followed by its clearing or the next line; without them, what the
  // terminal received is the output and the summary, each line ended as a terminal ends it.
  size_t lines = 0;
  for (size_t at; (at = shown.find("\r  ")) != std::string::npos;) {
    const size_t end = shown.find("\x1b[K", at);
    ASSERT_NE(end, std::string::npos) << shown.substr(at);
    // ESC [ K is 3 bytes long, so end + 3 is the first byte after the drawn line. It must be a
    // carriage return, which begins either a redraw or a clearing; a record there would have been
    // written behind the line on the same row.
    ASSERT_EQ(shown.compare(end + 3, 1, "\r"), 0) << shown.substr(at, 200);
    shown.erase(at, end + 3 - at);
    ++lines;
  }
  EXPECT_GT(lines, 1u);
  // The clearings, 4 bytes each, may go only after the drawn lines have been checked, because the
  // check above needs them as the successors of those lines.
  for (size_t at; (at = shown.find("\r\x1b[K")) != std::string::npos;) shown.erase(at, 4);
  std::string text = expected.out + expected.err;
  // A terminal turns each line feed into a carriage return and a line feed, and the expected text
  // is changed likewise. The step of 2 passes over both: in "a\nb" the break is found at 1 and the
  // search resumes at 3. A smaller step would find the same line feed for ever.
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) {
    text.insert(at, "\r");
  }
  EXPECT_TRUE(shown == text) << shown.substr(0, 2000);
}

TEST(BatchProgram, SuperCellsGiveOneObjectAStoredMatrix) {
  const test::ProgramRun run = runBatchProgram({"--format", "jsonl", "--super", "2", "-"},
                                               "6.603,6.603,25.566,90,90,120,R\n");
  const std::vector<json> objects = jsonLines(run.out);
  // One matrix of determinant 1 and the seven distinct sublattices of index 2 make eight objects
  // for the single input cell. They share its id, so it takes stored_matrix, counted from 1, to
  // tell them apart.
  ASSERT_EQ(objects.size(), 8u);
  for (size_t n = 0; n < objects.size(); ++n) {
    EXPECT_EQ(objects[n].at("stored_matrix"), n + 1);
    EXPECT_EQ(objects[n].at("determinant_class"), n == 0 ? 1 : 2);
    EXPECT_EQ(objects[n].at("stored_transform").size(), 3u);
    EXPECT_EQ(objects[n].at("id"), "<stdin>:1");
  }
  // The first matrix of determinant 2 doubles the c axis and leaves a and b as they are.
  EXPECT_EQ(objects[1].at("stored_transform"), json::parse("[[1,0,0],[0,1,0],[0,0,2]]"));
}

TEST(BatchProgram, CsvHasAHeaderAndOneRowAResult) {
  const test::ProgramRun all = runBatchProgram({"--format", "csv", fixture("cells.dat")});
  const test::ProgramRun first =
      runBatchProgram({"--format", "csv", "--levels", "first", fixture("cells.dat")});
  const test::ProgramRun lines = runBatchProgram({"--format", "jsonl", fixture("cells.dat")});
  // Counting line ends counts rows only while no field contains a line break. That holds for
  // cells.dat, whose ids are a path and a line number, but an id such as "two\nlines" elsewhere in
  // the fixtures has one.
  auto rows = [](const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  EXPECT_EQ(rows(all.out), 1 + resultCount(jsonLines(lines.out)));
  // The header and one row for each of the five cells, since the first level gives one result a
  // cell here.
  EXPECT_EQ(rows(first.out), 1u + 5u);
  EXPECT_EQ(all.out.substr(0, all.out.find(',')), "id");
}

}  // namespace
}  // namespace durnix::batch
