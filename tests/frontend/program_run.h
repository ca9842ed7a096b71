// Whole program runs in process for the front-end tests: queued input, recorded screens and
// helpers that check text and colour at a place on a screen.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "console/memory_terminal.h"
#include "console/program_exit.h"
#include "driver/program.h"
#include "driver/run_loop.h"
#include "state/program_state.h"

namespace durnix::testing_frontend {

// The menu line on row 24: 79 characters in red.
inline constexpr std::string_view kMenuLine =
    "H = Help, C = Crit, D = Data, L = List, S = Super, T = Test, U = sUb, Q = Quit ";

// A memory terminal that also shows every intermediate screen (after each printed item) to
// an optional watcher, so that tests can see what is printed between two waits for input.
class WatchedTerminal : public MemoryTerminal {
 public:
  std::function<void(const Screen&)> watcher;
  void showProgress(const Screen& screen) override {
    if (watcher) watcher(screen);
  }
};

// `length` characters of a row from a column (rows and columns from 1).
inline std::string textAt(const Screen& screen, int row, int column, size_t length) {
  return screen.rowText(row).substr(static_cast<size_t>(column - 1), length);
}

// The text stands at (row, column); with a colour given, every cell of it has that colour.
inline testing::AssertionResult hasText(const Screen& screen, int row, int column,
                                        std::string_view text, int colour = -1) {
  const std::string found = textAt(screen, row, column, text.size());
  if (found != text) {
    return testing::AssertionFailure()
           << "row " << row << " column " << column << " holds \"" << found << "\" instead of \""
           << text << "\"\n  row: \"" << screen.rowText(row) << "\"";
  }
  if (colour >= 0) {
    for (size_t i = 0; i < text.size(); ++i) {
      const int c = column + static_cast<int>(i);
      const int actual = screen.cell(row, c).colour;
      if (actual != colour) {
        return testing::AssertionFailure()
               << "row " << row << " column " << c << " ('" << text[i] << "') has colour " << actual
               << " instead of " << colour;
      }
    }
  }
  return testing::AssertionSuccess();
}

inline bool showsMenu(const Screen& screen) { return textAt(screen, 24, 1, 79) == kMenuLine; }

// The continue prompt of a multi-matrix cell loop, on row 24 from column 47.
inline bool showsLoopPrompt(const Screen& screen) {
  return textAt(screen, 24, 47, 33) == "CONTINUE SUPER/SUB LOOP(Y/N):[Y]?";
}

// The settings that a key may change, as one comparable text.
inline std::string settingsOf(const ProgramState& s) {
  std::ostringstream out;
  const auto cell = [&out](const CellParameters& c) {
    out << c.a << ',' << c.b << ',' << c.c << ',' << c.alpha << ',' << c.beta << ',' << c.gamma
        << ';';
  };
  cell(s.inputCell);
  cell(s.workCell);
  cell(s.expectedCell);
  out << s.latticeIndex << ',' << s.latticeText << ',' << s.inputLatticeLetter << ';'
      << s.axisCriterion << ',' << s.experimentalError << ',' << s.activeCriterion << ','
      << s.activeError << ';' << s.debugMode << ',' << s.hardCopy << ',' << s.listFileName << ';'
      << s.determinantLimit << ',' << s.loopLabel << ',' << s.loopBase << ',' << s.loopIndex << ','
      << s.loopLast << ',' << s.loopCellCount << ';' << s.testNumber << ',' << s.testsRemaining
      << ',' << s.testPassCount << ',' << s.testLabel << ';';
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) out << s.userMatrix(i, j) << ',';
  }
  return out.str();
}

// One program run per test, in a fresh directory of its own.
class ProgramRun : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    // The process id keeps concurrent runs of the same test apart.
    directory_ = std::filesystem::temp_directory_path() /
                 ("durnix_frontend_" + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  void key(std::string k) { terminal_.queueKey(std::move(k)); }
  void line(std::string l) { terminal_.queueLine(std::move(l)); }
  void lines(std::initializer_list<const char*> ls) {
    for (const char* l : ls) line(l);
  }
  // The D option with six parameter lines and a symbol line.
  void enterCell(std::initializer_list<const char*> parameters, const char* symbol) {
    key("D");
    lines(parameters);
    line(symbol);
  }

  // Runs the whole program until it ends (input exhausted or Q).
  int run(const std::string& commandLine = "") {
    std::ostringstream errors;
    status_ = runProgram(commandLine, terminal_, directory_, errors);
    errors_ = errors.str();
    return status_;
  }

  // Runs the program loop on a state of our own, so that its fields can be read afterwards.
  std::unique_ptr<ProgramState> runWithState() {
    auto state = std::make_unique<ProgramState>();
    Console console(terminal_, directory_);
    try {
      runProgramLoop(*state, console, "");
    } catch (const ProgramEnd&) {
    }
    return state;
  }

  const Screen& waitScreen(size_t i) const { return terminal_.waits().at(i); }
  size_t waitCount() const { return terminal_.waits().size(); }

  std::filesystem::path directory_;
  WatchedTerminal terminal_;
  int status_ = -1;
  std::string errors_;
};

}  // namespace durnix::testing_frontend
