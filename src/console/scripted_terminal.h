// The scripted terminal: keys and lines from a byte stream, screens written as text.
#pragma once

#include <cstdio>

#include "console/terminal.h"

namespace durnix {

// A key is one byte of input (newline or carriage return is ENTER); a line is the bytes up
// to the next newline, a trailing carriage return dropped. At every wait for input, and once
// at the end, the whole screen is written as 25 lines (trailing blanks removed) followed by
// a line holding a single form feed.
class ScriptedTerminal : public Terminal {
 public:
  ScriptedTerminal(std::FILE* input, std::FILE* output) : input_(input), output_(output) {}

  std::optional<std::string> waitKey(const Screen& screen) override;
  std::optional<std::string> waitLine(Screen& screen) override;
  void finish(const Screen& screen) override { writeScreen(screen); }

 private:
  void writeScreen(const Screen& screen);

  std::FILE* input_;
  std::FILE* output_;
};

}  // namespace durnix
