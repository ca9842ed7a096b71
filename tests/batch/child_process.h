// durnix-batch as a child process that a test talks to while it runs: standard input and
// output through pipes or files, limits set in the child before it starts, and how it ended
// (exit status or signal, peak memory).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace durnix::batch::test {

struct ChildOptions {
  std::string input;              // standard input's contents, unless inputPipe
  bool inputPipe = false;         // the test writes standard input while the child runs
  bool outputPipe = false;        // the test reads standard output while the child runs
  std::string outputPath;         // else standard output goes to this file (empty: a scratch file)
  std::function<void()> inChild;  // run in the child before exec (limits)
};

struct ChildEnd {
  int status = -1;   // the exit status, or -1 when the child did not exit
  int signal = 0;    // the signal that ended it, if one did
  long peakKiB = 0;  // its largest resident set
  std::string err;
};

class Child {
 public:
  Child(const std::vector<std::string>& arguments, const ChildOptions& options) {
    directory_.write("stdin.txt", options.input);
    outPath_ = options.outputPath.empty() ? (directory_.path() / "stdout.txt").string()
                                          : options.outputPath;
    const std::string in = (directory_.path() / "stdin.txt").string();
    const std::string err = (directory_.path() / "stderr.txt").string();
    int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
    if ((options.inputPipe && pipe(inPipe) != 0) || (options.outputPipe && pipe(outPipe) != 0)) {
      throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> copies = arguments;
    std::string name = DURNIX_BATCH_BINARY;
    std::vector<char*> argv{name.data()};
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // A write to a child that has stopped reading fails instead of ending the test.
    signal(SIGPIPE, SIG_IGN);
    pid_ = fork();
    if (pid_ == 0) {
      signal(SIGPIPE, SIG_DFL);
      const int inFd = options.inputPipe ? inPipe[0] : open(in.c_str(), O_RDONLY);
      const int outFd = options.outputPipe
                            ? outPipe[1]
                            : open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (inFd < 0 || outFd < 0 || errFd < 0) _exit(126);
      dup2(inFd, STDIN_FILENO);
      dup2(outFd, STDOUT_FILENO);
      dup2(errFd, STDERR_FILENO);
      if (options.inputPipe) close(inPipe[1]);
      if (options.outputPipe) close(outPipe[0]);
      if (options.inChild) options.inChild();
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (options.inputPipe) {
      close(inPipe[0]);
      in_ = inPipe[1];
    }
    if (options.outputPipe) {
      close(outPipe[1]);
      out_ = outPipe[0];
    }
  }
  ~Child() {
    closeInput();
    if (out_ >= 0) close(out_);
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  bool writeInput(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  void closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

  // Standard output up to and with its first line end (what came before it when the output
  // ends first). Waits as long as the child takes, up to a ceiling far above any run here.
  std::string readLine() {
    while (output_.find('\n') == std::string::npos && readMore()) {
    }
    const size_t end = output_.find('\n');
    return output_.substr(0, end == std::string::npos ? output_.size() : end + 1);
  }
  // Everything the child writes to a pipe until it closes it.
  const std::string& readAll() {
    while (readMore()) {
    }
    return output_;
  }
  // Standard output written to a file, once the child has ended.
  std::string outputFile() const { return test_support::readFile(outPath_); }

  ChildEnd wait() {
    ChildEnd end;
    int status = 0;
    rusage usage{};
    if (wait4(pid_, &status, 0, &usage) != pid_) return end;
    ended_ = true;
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    end.peakKiB = usage.ru_maxrss;
    end.err = directory_.read("stderr.txt");
    return end;
  }

 private:
  bool readMore() {
    pollfd ready{out_, POLLIN, 0};
    if (poll(&ready, 1, 120000) <= 0) return false;  // a ceiling for a hung child
    char buffer[65536];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  test_support::ScratchDirectory directory_;
  std::string outPath_, output_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  bool ended_ = false;
};

}  // namespace durnix::batch::test
