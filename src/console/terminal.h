// The terminal behind the console: where the screen is shown and keys and lines come from.
#pragma once

#include <optional>
#include <string>

#include "console/screen.h"

namespace durnix {

// Keys are texts: one character for an ordinary key ("\r" for ENTER), two characters (a NUL
// and a code) for function and cursor keys, so that they match no option.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows the screen and waits for one key, without echo. Empty when input has ended.
  virtual std::optional<std::string> waitKey(const Screen& screen) = 0;
  // Shows the screen and reads one line. The typed text is echoed onto the screen from the
  // cursor with Screen::echoLine, within its row (the cursor ends after it). Empty when
  // input has ended.
  virtual std::optional<std::string> waitLine(Screen& screen) = 0;
  // Called during long work so that an interactive terminal can show progress.
  virtual void showProgress(const Screen&) {}
  // True for a terminal that shows the screen while the program works (showProgress): every
  // screen is painted for it as the program goes.
  virtual bool showsWork() const { return false; }
  // Called once when the program ends, with the last screen.
  virtual void finish(const Screen&) {}
};

}  // namespace durnix
