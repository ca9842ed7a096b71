// durnix-batch under the ends a long run meets: a signal, a file size limit, threads that
// cannot be started, a cell loop's output in flight; and the texts it passes on (file names
// on standard error, ids in the text output, degenerate cells).
#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "formats/reader_support.h"
#include "program_run.h"
#include "support/scratch_directory.h"

namespace durnix::batch {
namespace {

using formats::test::fixture;
using nlohmann::json;
using test::Child;
using test::ChildEnd;
using test::ChildOptions;

// The address and thread sanitizers reserve address space of their own and hold freed
// memory: limits on either mean nothing under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizer = true;
#else
constexpr bool kSanitizer = false;
#endif

// `count` random cells as a table with every centring, the same for the same `first` id.
std::string cellTable(int count, int first = 1, bool header = true) {
  std::mt19937 random(static_cast<unsigned>(20261220 + first));
  std::uniform_real_distribution<double> edge(3, 30), angle(60, 120);
  const char* centrings[] = {"P", "C", "I", "F", "R", "A", "B"};
  std::ostringstream table;
  if (header) table << "id,a,b,c,alpha,beta,gamma,centring\n";
  for (int i = first; i < first + count; ++i) {
    table << "cell" << i << ',' << edge(random) << ',' << edge(random) << ',' << edge(random) << ','
          << angle(random) << ',' << angle(random) << ',' << angle(random) << ','
          << centrings[static_cast<size_t>(i) % 7] << '\n';
  }
  return table.str();
}

// Every line of `text` parsed as JSON; the test fails on a line that is not whole.
std::vector<json> wholeJsonLines(const std::string& text) {
  std::vector<json> objects;
  if (!text.empty()) {
    EXPECT_EQ(text.back(), '\n') << "a torn last line";
  }
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const json object = json::parse(line, nullptr, false);
    EXPECT_FALSE(object.is_discarded()) << line;
    objects.push_back(object);
  }
  return objects;
}

// The number of cells the summary on standard error counts.
long summaryCells(const std::string& err) {
  const size_t at = err.find(" file, ");
  if (at == std::string::npos) return -1;
  return std::stol(err.substr(at + 7));
}

// A signal ends the run after the batch in hand: whole records, the summary, 128 + N. The
// input comes through a pipe that the test holds open, so that the signal arrives while the
// run is surely going on; what is sent after the signal is not analysed.
TEST(BatchRunLimits, ASignalEndsTheRunWithWholeRecordsAndTheSummary) {
  struct Case {
    int signal;
    const char* name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  // Several times what the reader takes from a pipe at once (it waits for a whole chunk), so
  // that records come out while the pipe stays open.
  constexpr int kBefore = 20000;
  const std::string before = cellTable(kBefore), after = cellTable(3000, kBefore + 1, false);
  for (const Case& c : cases) {
    for (const char* threads : {"1", "3"}) {
      SCOPED_TRACE(std::string(c.name) + " on " + threads + " threads");
      ChildOptions options;
      options.inputPipe = options.outputPipe = true;
      Child child({"--format", "jsonl", "--threads", threads, "-"}, options);
      // The input goes in while the output comes out: the run reads only as fast as its
      // output is taken. What is sent after the signal is not analysed: the run reads at
      // most the record it was reading when the signal came.
      std::promise<void> signalled;
      std::thread writer([&, sent = signalled.get_future()]() mutable {
        child.writeInput(before);
        sent.wait();
        child.writeInput(after);
        child.closeInput();
      });
      const bool output = !child.readLine().empty();
      if (output) kill(child.pid(), c.signal);
      signalled.set_value();
      const std::vector<json> objects = wholeJsonLines(child.readAll());
      writer.join();
      const ChildEnd end = child.wait();
      ASSERT_TRUE(output);
      EXPECT_EQ(end.status, 128 + c.signal) << end.err;
      EXPECT_NE(end.err.find(std::string("durnix-batch: stopped by ") + c.name +
                             "; every record written is whole\n"),
                std::string::npos)
          << end.err;
      EXPECT_EQ(summaryCells(end.err), static_cast<long>(objects.size())) << end.err;
      EXPECT_GE(objects.size(), 1u);
      EXPECT_LE(objects.size(), static_cast<size_t>(kBefore + 1));
      for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i].at("id"), "cell" + std::to_string(i + 1));
      }
    }
  }
}

// A file size limit (ulimit -f) fails the write: the message, status 1, and the file cut
// back to its last whole record.
TEST(BatchRunLimits, AFileSizeLimitLeavesOnlyWholeRecords) {
  test_support::ScratchDirectory directory;
  directory.write("cells.csv", cellTable(2000));
  const std::string output = (directory.path() / "out").string();
  constexpr rlim_t kLimit = 100000;
  for (const char* format : {"jsonl", "csv", "text"}) {
    SCOPED_TRACE(format);
    ChildOptions options;
    options.outputPath = output;
    options.inChild = [] {
      const rlimit limit{kLimit, kLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    };
    Child child({"--format", format, "--threads", "2", (directory.path() / "cells.csv").string()},
                options);
    const ChildEnd end = child.wait();
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.err,
              "durnix-batch: error: cannot write to standard output: File too large (the output "
              "is cut back to its last whole record)\n");
    const std::string written = child.outputFile();
    EXPECT_LE(written.size(), kLimit);
    EXPECT_GT(written.size(), kLimit / 2);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), '\n');
    if (std::string(format) == "jsonl") {
      const std::vector<json> objects = wholeJsonLines(written);
      ASSERT_FALSE(objects.empty());
      EXPECT_EQ(objects.back().at("id"), "cell" + std::to_string(objects.size()));
    } else if (std::string(format) == "csv") {
      // Every row has the header's fields (no id or message here holds a comma).
      std::istringstream rows(written);
      std::string header, row;
      std::getline(rows, header);
      const auto fields = [](const std::string& line) {
        return std::count(line.begin(), line.end(), ',');
      };
      while (std::getline(rows, row)) EXPECT_EQ(fields(row), fields(header)) << row;
    } else {
      // The last record ends with its last result's figure of merit and an empty line.
      EXPECT_TRUE(written.ends_with(" Deg.\n\n")) << written.substr(written.size() - 200);
    }
  }
}

// With too little address space for the threads asked for (ulimit -v), the run says so and
// goes on with those that started; its output is that of a run without the limit.
TEST(BatchRunLimits, ThreadsThatCannotStartAreReportedAndTheRunGoesOn) {
  if (kSanitizer) GTEST_SKIP() << "the sanitizers need more address space";
  test_support::ScratchDirectory directory;
  directory.write("cells.csv", cellTable(3000));
  const std::string cells = (directory.path() / "cells.csv").string();
  const test::ProgramRun free =
      test::runBatchProgram({"--format", "jsonl", "--threads", "2", cells});
  ASSERT_EQ(free.status, 0) << free.err;
  ChildOptions options;
  options.inChild = [] {
    const rlimit limit{600u << 20, 600u << 20};
    setrlimit(RLIMIT_AS, &limit);
  };
  Child child({"--format", "jsonl", "--threads", "4096", cells}, options);
  const ChildEnd end = child.wait();
  EXPECT_EQ(end.status, 0) << end.err;
  const std::string said =
      " of 4096 analysing threads: no more could be started (Resource temporarily unavailable)\n";
  ASSERT_NE(end.err.find(said), std::string::npos) << end.err;
  EXPECT_EQ(end.err.substr(0, 35), "durnix-batch: the run goes on with ");
  EXPECT_TRUE(child.outputFile() == free.out) << "the output differs from a run without the limit";
}

// A cell loop writes one object a stored matrix: the records in flight are bounded by their
// output, not by their number, so the peak memory does not grow with the loop's output.
TEST(BatchRunLimits, TheOutputInFlightIsBoundedByBytes) {
  if (kSanitizer) GTEST_SKIP() << "the sanitizers' allocators hold freed memory";
  test_support::ScratchDirectory directory;
  directory.write("cells.csv", cellTable(5000));
  ChildOptions options;
  options.outputPath = "/dev/null";
  Child child({"--format", "jsonl", "--super", "4", "--threads", "4",
               (directory.path() / "cells.csv").string()},
              options);
  const ChildEnd end = child.wait();
  EXPECT_EQ(end.status, 0) << end.err;
  // Each record writes about 40 kB: 34 batches of 128 records would hold 175 MB.
  EXPECT_LT(end.peakKiB, 120 * 1024);
}

// File names reach standard error with their control characters shown as '?', as the console
// shows outside texts; ids reach the text output without C1 controls or direction overrides.
TEST(BatchRunLimits, NamesAndIdsReachTheTerminalWithoutControls) {
  const std::string name =
      "m\n\x1b]0;T\a\x1b[2J\xe2\x80\xae"
      "fdp.cif";
  const test::ProgramRun missing = test::runBatchProgram({"--format", "jsonl", name});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.substr(0, missing.err.find('\n') + 1),
            "durnix-batch: m??]0;T??[2J?fdp.cif: cannot be opened: No such file or directory\n");
  const std::vector<json> objects = wholeJsonLines(missing.out);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].at("place"), name);  // scripts get the name as it is

  const std::string ids =
      "id,a,b,c,alpha,beta,gamma,centring\n"
      "\"a\xc2\x9b"
      "2Jb\",5,5,5,90,90,90,P\n"
      "\"\xe2\x80\xae"
      "lcc\xe2\x81\xa6x\xe2\x80\x8f\",5,5,5,90,90,90,P\n"
      "\"caf\xc3\xa9 \xce\xb1\",5,5,5,90,90,90,P\n";
  const test::ProgramRun text = test::runBatchProgram({"--input", "table", "-"}, ids);
  EXPECT_EQ(text.status, 0) << text.err;
  const std::string replacement = "\xef\xbf\xbd";
  EXPECT_NE(text.out.find("=== a" + replacement + "2Jb (<stdin>:2)\n"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("=== " + replacement + "lcc" + replacement + "x" + replacement +
                          " (<stdin>:3)\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("=== caf\xc3\xa9 \xce\xb1 (<stdin>:4)\n"), std::string::npos);
}

// A vanishing edge gives the core's reason in every format (a zero edge is refused by the
// reader), and the smallest criterion allowed analyses an ordinary cell.
TEST(BatchRunLimits, DegenerateCellsAndTheSmallestCriterion) {
  const std::string cells =
      "id,a,b,c,alpha,beta,gamma,centring\n"
      "tiny,1e-30,5,6,90,90,90,P\n"
      "smallest,1e-38,5,6,90,90,90,P\n"
      "small,0.001,5,6,90,90,90,P\n";
  const char* reason = "degenerate cell: zero or non-finite reduced cell";
  for (const char* format : {"jsonl", "csv", "text"}) {
    SCOPED_TRACE(format);
    const test::ProgramRun run = test::runBatchProgram({"--format", format, "-"}, cells);
    EXPECT_EQ(run.status, 1);
    size_t count = 0;
    for (size_t at = run.out.find(reason); at != std::string::npos;
         at = run.out.find(reason, at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, 3u) << run.out;
    EXPECT_EQ(run.out.find("not finite"), std::string::npos) << run.out;
  }
  const test::ProgramRun smallest =
      test::runBatchProgram({"--format", "jsonl", "--criterion", "0.01", "-"},
                            "a,b,c,alpha,beta,gamma,centring\n"
                            "6.6007576,6.6007576,10.252316,90.0635,108.71622,119.98482,P\n");
  EXPECT_EQ(smallest.status, 0) << smallest.out;
  const std::vector<json> objects = wholeJsonLines(smallest.out);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_TRUE(objects[0].at("error").is_null());
  EXPECT_FALSE(objects[0].at("results").empty());
}

}  // namespace
}  // namespace durnix::batch
