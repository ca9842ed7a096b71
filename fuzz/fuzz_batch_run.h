// What the batch-program fuzz targets share: a scratch directory of each run, and a whole
// runBatch with its standard output and error caught in files of it.
#pragma once

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch/program.h"
#include "fuzz_check.h"

namespace durnix::fuzz {

inline std::string contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The lines of a text, without their line feeds.
inline std::vector<std::string> lines(const std::string& text) {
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

// A fresh directory under the temporary directory, removed with everything in it.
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

// Sanitizer reports go to the fuzzer's standard error even while a run's is redirected; call
// from LLVMFuzzerInitialize.
inline void keepSanitizerReportsOnStandardError() {
  static const int savedError = dup(STDERR_FILENO);
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(savedError)));
}

struct BatchRun {
  int status = 0;
  std::string out, err;
};

// runBatch with `arguments` (the program's name first), its output and errors in `directory`.
inline BatchRun runBatchIn(const std::filesystem::path& directory,
                           const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  BatchRun run;
  {
    const Redirect output(STDOUT_FILENO, directory / "out");
    const Redirect errors(STDERR_FILENO, directory / "err");
    run.status = batch::runBatch(static_cast<int>(argv.size() - 1), argv.data());
  }
  run.out = contents(directory / "out");
  run.err = contents(directory / "err");
  return run;
}

// Every message on standard error names the program and the last is the summary.
inline void checkMessages(const std::string& errorText) {
  const std::vector<std::string> messages = lines(errorText);
  check(!messages.empty(), "no summary on standard error");
  for (const std::string& message : messages) {
    if (message.rfind("durnix-batch: ", 0) != 0) {
      fail("a message without the program's name: " + message);
    }
  }
  if (messages.back().find(" file") == std::string::npos) {
    fail("the last message is not the summary: " + messages.back());
  }
}

}  // namespace durnix::fuzz
