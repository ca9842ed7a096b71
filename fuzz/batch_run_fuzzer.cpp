// Fuzz target: a whole durnix-batch run (runBatch) on one fuzzed input file.
//
// The input: byte 0 chooses the run, the rest is the file.
//   bits 0-2  the file name's extension: none (the content decides), .dat, .csv, .cif, .pdb,
//             .ins, .res, .txt
//   bits 3-4  the output format: text, jsonl, csv (3: jsonl with --levels first)
//   bit 5     two analysing threads instead of one
//   bit 6     a super-cell search (--super 2); bit 7 a sub-cell search (--sub 2) instead
// Standard output and standard error of the run go to files of the run's scratch directory
// (sanitizer reports still reach the fuzzer's standard error). Checked: the exit status 0 or 1
// (the command line is always right); every message on standard error starts with
// "durnix-batch: " and the last is the summary; with jsonl, every output line is an object.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch/program.h"
#include "fuzz_check.h"

namespace {

using durnix::fuzz::check;
using durnix::fuzz::fail;

int savedError = -1;

std::string contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// Points the file descriptor at a new file, and back.
class Redirect {
 public:
  Redirect(int fd, const std::filesystem::path& path) : fd_(fd), saved_(dup(fd)) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved_ < 0 || file < 0 || dup2(file, fd) < 0) fail("cannot redirect a file descriptor");
    close(file);
  }
  ~Redirect() {
    dup2(saved_, fd_);
    close(saved_);
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int fd_;
  int saved_;
};

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "durnix-batch-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch directory");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Sanitizer reports go to the fuzzer's standard error even while a run's is redirected.
  savedError = dup(STDERR_FILENO);
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(savedError)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  static const char* const kExtensions[] = {"",     ".dat", ".csv", ".cif",
                                            ".pdb", ".ins", ".res", ".txt"};
  static const char* const kFormats[] = {"text", "jsonl", "csv", "jsonl"};
  const ScratchDirectory directory;
  const std::filesystem::path input =
      directory.path() / (std::string("cells") + kExtensions[choice & 7]);
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));

  const int format = (choice >> 3) & 3;
  std::vector<std::string> arguments = {"durnix-batch", "--quiet",
                                        "--format",     kFormats[format],
                                        "--threads",    (choice & 32) != 0 ? "2" : "1"};
  if (format == 3) arguments.insert(arguments.end(), {"--levels", "first"});
  if ((choice & 64) != 0) {
    arguments.insert(arguments.end(), {"--super", "2"});
  } else if ((choice & 128) != 0) {
    arguments.insert(arguments.end(), {"--sub", "2"});
  }
  arguments.push_back(input.string());
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  int status = 0;
  {
    const Redirect output(STDOUT_FILENO, directory.path() / "out");
    const Redirect errors(STDERR_FILENO, directory.path() / "err");
    status = durnix::batch::runBatch(static_cast<int>(argv.size() - 1), argv.data());
  }
  const std::string errorText = contents(directory.path() / "err");
  if (status != 0 && status != 1) {
    fail("exit status " + std::to_string(status) + "; standard error: " + errorText);
  }
  const std::vector<std::string> messages = lines(errorText);
  check(!messages.empty(), "no summary on standard error");
  for (const std::string& message : messages) {
    if (message.rfind("durnix-batch: ", 0) != 0)
      fail("a message without the program's name: " + message);
  }
  if (messages.back().find(" file") == std::string::npos) {
    fail("the last message is not the summary: " + messages.back());
  }
  if (format == 1 || format == 3) {
    for (const std::string& line : lines(contents(directory.path() / "out"))) {
      if (line.empty() || line.front() != '{' || line.back() != '}') {
        fail("a jsonl line that is not an object: " + line);
      }
    }
  }
  return 0;
}
