// The check of the terminal type before the interactive terminal takes the terminal over.
// Apart from the terminal's code because the terminal description's header defines macros
// for every capability name (lines, columns, ...).
#include "console/terminal_type.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/program_exit.h"
#include "console/screen.h"

#define NCURSES_NOMACROS
#include <ncurses.h>
#include <term.h>

namespace durnix {

void checkTerminalType() {
  auto refuse = [](const std::string& why) {
    return FatalError(ErrorNumber::deviceIo,
                      "cannot take over the terminal: " + why +
                          "; set TERM to the terminal's type (for example xterm-256color)");
  };
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') throw refuse("TERM is not set");
  const std::string named = "TERM=" + visibleText(type);
  int status = 0;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    // 1: a hard-copy terminal; 0: no description of the type; -1: no descriptions at all.
    throw refuse(named +
                 (status == 1 ? " cannot move the cursor" : " is not a known terminal type"));
  }
  const char* move = tigetstr("cup");
  const bool addressable = move != nullptr && move != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);  // curses loads the description again for its screen
  if (!addressable) throw refuse(named + " cannot move the cursor");
}

}  // namespace durnix
