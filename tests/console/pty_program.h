// The built program on a pseudo-terminal, as a user at a terminal runs it: keys sent as the
// bytes a terminal sends, everything it writes collected, its exit status.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace durnix::test_support {

class PtyProgram {
 public:
  // Generous: the sanitizer build of the program is slow to start.
  static constexpr std::chrono::milliseconds kTimeout{60000};

  struct Options {
    std::filesystem::path directory;      // the working directory
    std::string term = "xterm-256color";  // empty: TERM is not set
    std::vector<std::string> arguments;
    unsigned short rows = 25;
    unsigned short columns = 80;
  };

  explicit PtyProgram(const Options& options) {
    // Everything the child needs is built before the fork.
    std::vector<std::string> words = {DURNIX_BINARY};
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text = *entry;
      // The window size comes from the terminal alone.
      if (text.starts_with("TERM=") || text.starts_with("LINES=") || text.starts_with("COLUMNS=")) {
        continue;
      }
      environment.emplace_back(text);
    }
    if (!options.term.empty()) environment.push_back("TERM=" + options.term);
    std::vector<char*> argv = pointers(words);
    std::vector<char*> envp = pointers(environment);
    const std::string directory = options.directory.string();
    winsize size{};
    size.ws_row = options.rows;
    size.ws_col = options.columns;

    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }

  ~PtyProgram() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool started() const { return pid_ > 0 && master_ >= 0; }

  // Types `bytes` at the terminal.
  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(master_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(written));
    }
  }

  // Reads until `marker` stands in the output from byte `from` on; false when the program
  // closed the terminal or the time ran out first.
  bool waitFor(std::string_view marker, size_t from = 0,
               std::chrono::milliseconds timeout = kTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output_.find(marker, std::min(from, output_.size())) == std::string::npos) {
      if (!readSome(deadline)) return false;
    }
    return true;
  }

  // Reads until the program has closed the terminal and waits for it: its exit status, or
  // -1 when it did not exit normally in time (it is then killed).
  int waitForExit(std::chrono::milliseconds timeout = kTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (readSome(deadline)) {
    }
    int status = 0;
    while (!reaped_) {
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        reaped_ = true;
      } else if (std::chrono::steady_clock::now() >= deadline) {
        return -1;  // the destructor kills it
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Sends the program a signal, as a user's Ctrl-C, a kill or a closed window does.
  void signal(int number) {
    if (pid_ > 0 && !reaped_) kill(pid_, number);
  }

  // Changes the window size, as a user who drags the window's edge.
  void resize(unsigned short rows, unsigned short columns) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Everything the program has written to the terminal so far.
  const std::string& output() const { return output_; }

 private:
  static std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
  }

  // Appends what the program writes next; false once it has closed the terminal or at the
  // deadline.
  bool readSome(std::chrono::steady_clock::time_point deadline) {
    if (closed_) return false;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{master_, POLLIN, 0};
      const int polled = poll(&ready, 1, static_cast<int>(left.count()));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return false;
      char buffer[4096];
      const ssize_t count = read(master_, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {  // EIO: every descriptor of the terminal's other side is closed
        closed_ = true;
        return false;
      }
      output_.append(buffer, static_cast<size_t>(count));
      return true;
    }
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  bool closed_ = false;
  std::string output_;
};

}  // namespace durnix::test_support
