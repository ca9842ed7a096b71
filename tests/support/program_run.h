// One whole program run in process: queued keys and lines, a directory of its own, and the
// screens, errors and exit status it leaves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_terminal.h"
#include "console/program_exit.h"
#include "console/screen.h"
#include "driver/program.h"
#include "driver/run_loop.h"
#include "state/program_state.h"
#include "support/scratch_directory.h"

namespace durnix::test_support {

// A memory terminal that also shows every intermediate screen (after each printed item) to
// an optional watcher, so that tests can see what is printed between two waits for input.
class WatchedTerminal : public MemoryTerminal {
 public:
  std::function<void(const Screen&)> watcher;
  void showProgress(const Screen& screen) override {
    if (watcher) watcher(screen);
  }
  // A watched terminal looks at the screen while the program works: every screen is painted.
  bool showsWork() const override { return static_cast<bool>(watcher); }
};

// Keys and lines are queued before the run; the screens of the run stay for the checks.
class ProgramRun {
 public:
  // In a scratch directory of its own, removed afterwards.
  ProgramRun() : scratch_(std::make_unique<ScratchDirectory>()), directory_(scratch_->path()) {}
  // In a given directory, kept after the run (it need not exist).
  explicit ProgramRun(std::filesystem::path directory) : directory_(std::move(directory)) {}

  // Keys and lines go into one queue, in the order the program asks for them.
  void key(std::string k) { terminal.queueKey(std::move(k)); }
  void line(std::string l) { terminal.queueLine(std::move(l)); }
  void lines(std::initializer_list<std::string> ls) {
    for (const std::string& l : ls) line(l);
  }
  void keys(int times, const std::string& k) {
    for (int n = 0; n < times; ++n) key(k);
  }
  // The D option with six parameter lines and a symbol line.
  void enterCell(std::initializer_list<std::string> parameters, std::string symbol) {
    key("D");
    lines(parameters);
    line(std::move(symbol));
  }

  // Runs the whole program until it ends (input used up, Q, or an error); returns the exit
  // status.
  int run(const std::string& commandLine = "") {
    std::ostringstream errors;
    const int status = runProgram(commandLine, terminal, directory_, errors);
    errors_ = errors.str();
    return status;
  }
  // Runs the program loop on a state of our own, so that its fields can be read afterwards.
  std::unique_ptr<ProgramState> runWithState() {
    auto state = std::make_unique<ProgramState>();
    Console console(terminal, directory_);
    try {
      runProgramLoop(*state, console, "");
    } catch (const ProgramEnd&) {
    }
    return state;
  }

  // What the run wrote to standard error.
  const std::string& errors() const { return errors_; }
  // The screens as they stood at the waits for input, in order.
  const std::vector<Screen>& waits() const { return terminal.waits(); }
  const Screen& waitScreen(size_t i) const { return terminal.waits().at(i); }
  size_t waitCount() const { return terminal.waits().size(); }

  const std::filesystem::path& directory() const { return directory_; }
  // Writes `contents` byte for byte into the file `name` of the run's directory.
  void write(const std::string& name, const std::string& contents) const {
    writeFile(directory_ / name, contents);
  }
  // The whole file `name` of the run's directory; empty when it cannot be read.
  std::string read(const std::string& name) const { return readFile(directory_ / name); }

  WatchedTerminal terminal;

 private:
  std::unique_ptr<ScratchDirectory> scratch_;
  std::filesystem::path directory_;
  std::string errors_;
};

// A fixture for tests that make one program run each.
class ProgramRunTest : public ::testing::Test, protected ProgramRun {};

}  // namespace durnix::test_support
