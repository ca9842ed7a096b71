// Shared helpers of the driver tests: a scratch directory, whole program runs in process,
// and searches over the screens seen at the waits for input.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/memory_terminal.h"
#include "console/screen.h"
#include "driver/program.h"

namespace durnix::driver_test {

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "durnix-driver-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `contents` byte for byte into the file `name` of the directory.
  void write(const std::string& name, const std::string& contents) const {
    std::ofstream file(path_ / name, std::ios::binary);
    file << contents;
  }
  std::string read(const std::string& name) const {
    std::ifstream file(path_ / name, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
  }

 private:
  std::filesystem::path path_;
};

// Keys and lines for one program run, in the order the program asks for them.
struct Input {
  enum Kind { key, line };
  Kind kind;
  std::string text;
};
inline Input key(std::string text) { return {Input::key, std::move(text)}; }
inline Input line(std::string text) { return {Input::line, std::move(text)}; }

// One whole program run in process, in a scratch directory of its own.
struct ProgramRun {
  ScratchDirectory directory;
  MemoryTerminal terminal;
  std::ostringstream errors;
  int status = -1;

  void queue(std::initializer_list<Input> inputs) {
    for (const Input& input : inputs) queue(input);
  }
  void queue(const Input& input) {
    if (input.kind == Input::key) {
      terminal.queueKey(input.text);
    } else {
      terminal.queueLine(input.text);
    }
  }
  void queueLines(const std::string& text, int times) {
    for (int k = 0; k < times; ++k) terminal.queueLine(text);
  }
  int run(const std::string& commandLine = "") {
    status = runProgram(commandLine, terminal, directory.path(), errors);
    return status;
  }
  const std::vector<Screen>& waits() const { return terminal.waits(); }
};

// The first row (1..25) that contains `text`, trailing blanks included, or 0.
inline int rowWith(const Screen& screen, std::string_view text) {
  for (int r = 1; r <= Screen::kRows; ++r) {
    if (screen.rowText(r).find(text) != std::string::npos) return r;
  }
  return 0;
}

inline bool screenHas(const Screen& screen, std::string_view text) {
  return rowWith(screen, text) != 0;
}

// The positions (0-based) of the waits whose screen contains `text`.
inline std::vector<size_t> waitsWith(const std::vector<Screen>& waits, std::string_view text) {
  std::vector<size_t> found;
  for (size_t k = 0; k < waits.size(); ++k) {
    if (screenHas(waits[k], text)) found.push_back(k);
  }
  return found;
}

// Checks that columns first..last of a row hold `text` in one colour.
inline void expectText(const Screen& screen, int row, int first, std::string_view text,
                       int colour) {
  const std::string shown = screen.rowText(row).substr(static_cast<size_t>(first - 1), text.size());
  EXPECT_EQ(shown, text) << "row " << row << " from column " << first;
  for (size_t k = 0; k < text.size(); ++k) {
    const int column = first + static_cast<int>(k);
    EXPECT_EQ(screen.cell(row, column).colour, colour) << "row " << row << " column " << column;
  }
}

// The menu line on row 24 (79 characters) and the continue prompt of a cell loop.
inline constexpr std::string_view kMenuLine =
    "H = Help, C = Crit, D = Data, L = List, S = Super, T = Test, U = sUb, Q = Quit ";
inline constexpr std::string_view kLoopPrompt = "CONTINUE SUPER/SUB LOOP(Y/N):[Y]?";

}  // namespace durnix::driver_test
