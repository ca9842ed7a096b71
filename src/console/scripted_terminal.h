// The scripted terminal: keys and lines from a byte stream, screens written as text.
#pragma once

#include <cstdio>
#include <optional>

#include "console/program_exit.h"
#include "console/terminal.h"

namespace durnix {

// A key is one byte of input (newline or carriage return is ENTER); a line is the bytes up
// to the next newline, a trailing carriage return dropped. At every wait for input, and once
// at the end, the whole screen is written as 25 lines (trailing blanks removed) followed by
// a line holding a single form feed. The output is the program's standard output: a screen
// that cannot be written to it is a fatal output error.
class ScriptedTerminal : public Terminal {
 public:
  ScriptedTerminal(std::FILE* input, std::FILE* output) : input_(input), output_(output) {}

  std::optional<std::string> waitKey(const Screen& screen) override;
  std::optional<std::string> waitLine(Screen& screen) override;
  // Writes the last screen. It is written while the program ends, perhaps on its way to
  // report another fatal error, so a failure is kept in finishError() instead of thrown;
  // after a failure already thrown at a wait nothing is written.
  void finish(const Screen& screen) override;
  const std::optional<FatalError>& finishError() const { return finishError_; }

 private:
  void writeScreen(const Screen& screen);

  std::FILE* input_;
  std::FILE* output_;
  bool failed_ = false;
  std::optional<FatalError> finishError_;
};

}  // namespace durnix
