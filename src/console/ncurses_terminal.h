// The interactive terminal: the 80 x 25 colour screen and the keyboard of a real terminal.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "console/key_decoder.h"
#include "console/terminal.h"

namespace durnix {

// Shows the screen on the terminal with 16 colours on black and reads keys raw, decoded by
// the KeyDecoder (function and cursor keys as two-character key texts, line_editor.h).
// Lines are edited with the LineEditor and echoed as the scripted terminal echoes them. A
// terminal smaller than 80 x 25 shows a notice until it is enlarged; keys typed meanwhile
// are ignored.
//
// While the object lives, SIGINT, SIGTERM and SIGHUP restore the terminal, write the text of
// the screen last drawn there (as finish() does) and end the program with status 128 + the
// signal number, and SIGWINCH is the object's own. The
// terminal is restored by finish() and, at the latest, by the destructor. There is one
// interactive terminal at a time.
class NcursesTerminal : public Terminal {
 public:
  // Takes over the terminal on standard input and output. Throws FatalError when it cannot,
  // among others when TERM is not set, is not known or cannot move the cursor.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  std::optional<std::string> waitKey(const Screen& screen) override;
  std::optional<std::string> waitLine(Screen& screen) override;
  // Redraws at most every 50 ms.
  void showProgress(const Screen& screen) override;
  bool showsWork() const override { return true; }
  // Restores the terminal and writes the last screen's text on it; a later wait takes it
  // over again.
  void finish(const Screen& screen) override;

 private:
  class Session;

  void draw(const Screen& screen);
  // The next key; a change of the window size redraws `screen`. Empty when input has ended.
  std::optional<std::string> readKey(const Screen& screen);

  std::unique_ptr<Session> session_;
  std::chrono::steady_clock::time_point lastDraw_{};
  KeyDecoder decoder_;
  std::deque<std::string> keys_;  // decoded and not yet taken
};

// The terminal for an interactive run.
std::unique_ptr<Terminal> makeInteractiveTerminal();

}  // namespace durnix
