// Fuzz target: durnix-batch's command line, option values included, and the run it asks for.
//
// The input: words separated by NUL bytes. A word whose first byte is below 0x20 names an
// option by that byte (kWords below) and the rest of the word, when there is any, is the next
// argument (its value); any other word is an argument as it stands. Words with a slash or
// starting with ".." are left out, two threads are asked for unless a word does, and the run's
// working directory holds only the cell file `cells.dat` (three cells: P, R and X), so that no
// argument reaches another file; standard input is empty.
//
// Checked: parseCommandLine ends with options in their ranges, with the help or the version
// on standard output (status 0), or with a message on standard error that names the program
// and points to --help (status 2; one line unless a value holds a control byte), never by an
// exception. When it gives options and the run is small (at most four threads), the whole
// runBatch: status 0 or 1, every message named and the summary last (one a line unless an
// argument holds a control byte); with jsonl or csv, each time cells.dat is named its three
// cells have their records, and every jsonl line is a JSON record.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "batch/options.h"
#include "fuzz_batch_run.h"
#include "fuzz_check.h"

namespace {

using durnix::fuzz::check;
using durnix::fuzz::fail;

constexpr const char* kWords[] = {"--input",
                                  "--format",
                                  "--levels",
                                  "--criterion",
                                  "--error",
                                  "--super",
                                  "--sub",
                                  "--matrix",
                                  "--threads",
                                  "--quiet",
                                  "--help",
                                  "--version",
                                  "-",
                                  "--",
                                  "cells.dat",
                                  "-r",
                                  "--verbose",
                                  "--files-from",
                                  "-0",
                                  "--progress-after",
                                  "jsonl",
                                  "csv",
                                  "text",
                                  "first",
                                  "all",
                                  "1",
                                  "4",
                                  "0",
                                  "1,0,0,0,1,0,0,0,1",
                                  "-1",
                                  "--levels=",
                                  "--threads="};
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];

constexpr const char* kCells =
    "5 5 5 60 60 60 \"P\"\n"
    "6.603 6.603 25.566 90 90 120 \"R\"\n"
    "4 5 6 90 100 90 \"X\"\n";

std::vector<std::string> argumentsOf(std::string_view bytes) {
  std::vector<std::string> arguments = {"durnix-batch"};
  while (!bytes.empty()) {
    const size_t end = std::min(bytes.find('\0'), bytes.size());
    std::string word(bytes.substr(0, end));
    bytes.remove_prefix(std::min(end + 1, bytes.size()));
    std::string value;
    if (!word.empty() && static_cast<unsigned char>(word[0]) < 0x20) {
      value = word.substr(1);
      word = kWords[static_cast<unsigned char>(word[0]) % kWordCount];
    }
    for (std::string* text : {&word, &value}) {
      if (text == &value && value.empty()) continue;
      if (text->find('/') != std::string::npos || text->rfind("..", 0) == 0) continue;
      arguments.push_back(*text);
    }
    if (arguments.size() > 40) break;
  }
  // Two threads unless the words say how many: every core would be too many for a fuzz run.
  bool threads = false;
  for (const std::string& argument : arguments) threads |= argument.rfind("--threads", 0) == 0;
  if (!threads) arguments.insert(arguments.begin() + 1, {"--threads", "2"});
  return arguments;
}

// Some argument holds a control byte (a value with a line feed is echoed in its message as
// given).
bool controlBytes(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    for (const char c : argument) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    }
  }
  return false;
}

void checkOptions(const durnix::batch::BatchOptions& o) {
  check(!o.files.empty(), "options without a file");
  check(o.threads >= 1 && o.threads <= 4096, "a thread count out of 1..4096");
  check(o.analysis.axisCriterion > 0 && o.analysis.axisCriterion <= 5, "a criterion out of (0, 5]");
  check(o.analysis.experimentalError >= 0 && o.analysis.experimentalError <= 1,
        "an experimental error out of [0, 1]");
  check(o.analysis.determinantLimit >= 1 && o.analysis.determinantLimit <= 4,
        "a determinant limit out of 1..4");
  check((o.analysis.loop == durnix::CellLoop::none) == (o.analysis.determinantLimit == 1),
        "a cell loop without its limit");
}

// Standard input is empty while the run reads it.
class EmptyInput {
 public:
  EmptyInput() : saved_(dup(STDIN_FILENO)) {
    const int empty = open("/dev/null", O_RDONLY);
    if (saved_ < 0 || empty < 0 || dup2(empty, STDIN_FILENO) < 0) fail("cannot empty stdin");
    close(empty);
  }
  ~EmptyInput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }
  EmptyInput(const EmptyInput&) = delete;
  EmptyInput& operator=(const EmptyInput&) = delete;

 private:
  int saved_;
};

// The run's working directory, and back.
class WorkIn {
 public:
  explicit WorkIn(const std::filesystem::path& directory)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~WorkIn() { std::filesystem::current_path(saved_); }
  WorkIn(const WorkIn&) = delete;
  WorkIn& operator=(const WorkIn&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  durnix::fuzz::keepSanitizerReportsOnStandardError();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> arguments =
      argumentsOf(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  durnix::batch::CommandLine line;
  try {
    line = durnix::batch::parseCommandLine(static_cast<int>(arguments.size()), argv.data());
  } catch (const std::exception& error) {
    fail(std::string("the command line threw: ") + error.what());
  }
  if (line.options) {
    check(line.status == 0 && line.out.empty() && line.err.empty(),
          "options with a status or a text");
    checkOptions(*line.options);
  } else if (line.status == 0) {
    check(!line.out.empty() && line.err.empty(), "an end without help or version");
  } else {
    check(line.status == 2, "a wrong command line without status 2");
    check(line.out.empty(), "a wrong command line with standard output");
    const std::string& err = line.err;
    constexpr std::string_view kHint = "\nRun with --help for more information.\n";
    if (err.rfind("durnix-batch: ", 0) != 0 || err.size() < kHint.size() + 15 ||
        err.compare(err.size() - kHint.size(), kHint.size(), kHint) != 0 ||
        (err.find('\n') != err.size() - kHint.size() && !controlBytes(arguments))) {
      fail("a wrong command line reported as: " + err);
    }
  }
  if (!line.options || line.options->threads > 4) return 0;

  const durnix::fuzz::ScratchDirectory directory;
  const std::filesystem::path work = directory.path() / "work";
  std::filesystem::create_directory(work);
  std::ofstream(work / "cells.dat") << kCells;
  durnix::fuzz::BatchRun run;
  {
    const EmptyInput input;
    const WorkIn in(work);
    run = durnix::fuzz::runBatchIn(directory.path(), arguments);
  }
  if (run.status != 0 && run.status != 1) {
    fail("exit status " + std::to_string(run.status) + "; standard error: " + run.err);
  }
  if (!controlBytes(arguments)) durnix::fuzz::checkMessages(run.err);
  const durnix::batch::OutputFormat format = line.options->output.format;
  if (format == durnix::batch::OutputFormat::text) return 0;
  size_t named = 0;
  for (const std::string& file : line.options->files) named += file == "cells.dat" ? 1 : 0;
  size_t cellRecords = 0;
  for (const std::string& output : durnix::fuzz::lines(run.out)) {
    std::string id = output;
    if (format == durnix::batch::OutputFormat::jsonl) {
      const nlohmann::json object = nlohmann::json::parse(output, nullptr, false);
      if (object.is_discarded() || !object.is_object() || !object.contains("id") ||
          !object.at("id").is_string()) {
        fail("a jsonl line that is not a JSON record: " + output);
      }
      id = object.at("id").get<std::string>();
    }
    if (id.rfind("cells.dat:", 0) == 0) ++cellRecords;
  }
  if (cellRecords < 3 * named) {
    fail(std::to_string(cellRecords) + " records of cells.dat named " + std::to_string(named) +
         " times: " + run.err);
  }
  return 0;
}
