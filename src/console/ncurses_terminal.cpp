// The interactive terminal: the 80 x 25 colour screen and the keyboard of a real terminal.
#include "console/ncurses_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/line_editor.h"
#include "console/program_exit.h"
#include "console/terminal_type.h"

// Functions instead of macros: the macros (clear, move, refresh, ...) would rewrite member
// calls of the same names.
#define NCURSES_NOMACROS
#include <ncurses.h>

namespace durnix {
namespace {

// What the fatal-signal handler needs to put the terminal back: the terminal modes saved
// before the screen was taken over and the bytes that reset the display. A signal handler is
// given nothing but the signal number, so this record has to be reachable process-wide, the
// one such value of the terminal (hence one interactive terminal at a time). The terminal
// session fills it before it installs the handlers and empties it after it has removed them;
// the handler only reads it.
struct FatalSignalState {
  termios shellModes{};
  bool haveShellModes = false;
  std::array<char, 256> reset{};
  size_t resetLength = 0;
};
FatalSignalState fatalSignalState;

// The text of the screen last drawn, as finish() writes it after the program: the handler
// writes it once the terminal is restored, so that a program ended by a signal leaves its
// last screen readable as one ended by Q does. Two buffers: draw() fills the one not shown
// and then makes it the shown one, so that a signal never finds a half-written text.
struct LastScreenText {
  std::array<std::array<char, Screen::kRows*(Screen::kColumns + 1)>, 2> text{};
  std::array<size_t, 2> length{};
  volatile sig_atomic_t shown = -1;  // the buffer to write, -1 for none
};
LastScreenText lastScreenText;

constexpr std::array<int, 3> kFatalSignals = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: tcsetattr, write and _exit.
void restoreTerminalAndExit(int signalNumber) {
  const FatalSignalState& state = fatalSignalState;
  if (state.haveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &state.shellModes);
  if (state.resetLength > 0) {
    const ssize_t written = write(STDOUT_FILENO, state.reset.data(), state.resetLength);
    static_cast<void>(written);
  }
  const sig_atomic_t shown = lastScreenText.shown;
  if (shown >= 0) {
    const size_t k = static_cast<size_t>(shown);
    const ssize_t written =
        write(STDOUT_FILENO, lastScreenText.text[k].data(), lastScreenText.length[k]);
    static_cast<void>(written);
  }
  _exit(128 + signalNumber);
}

// Appends a terminal capability string to the reset bytes, without its padding ("$<5>"):
// the handler cannot wait, and modern terminals need none.
void appendCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  FatalSignalState& state = fatalSignalState;
  for (std::string_view rest = value; !rest.empty();) {
    if (rest.starts_with("$<") && rest.find('>') != std::string_view::npos) {
      rest.remove_prefix(rest.find('>') + 1);
      continue;
    }
    if (state.resetLength < state.reset.size()) state.reset[state.resetLength++] = rest.front();
    rest.remove_prefix(1);
  }
}

// Installs the fatal-signal handlers for as long as it lives and restores the previous ones.
class FatalSignalGuard {
 public:
  FatalSignalGuard() {
    FatalSignalState& state = fatalSignalState;
    state = FatalSignalState{};
    state.haveShellModes = tcgetattr(STDIN_FILENO, &state.shellModes) == 0;
    struct sigaction action {};
    action.sa_handler = restoreTerminalAndExit;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kFatalSignals) sigaddset(&action.sa_mask, signalNumber);
    for (size_t i = 0; i < kFatalSignals.size(); ++i) {
      sigaction(kFatalSignals[i], &action, &previous_[i]);
      // A signal ignored by whoever started the program (nohup) stays ignored.
      if (previous_[i].sa_handler == SIG_IGN) sigaction(kFatalSignals[i], &previous_[i], nullptr);
    }
  }
  ~FatalSignalGuard() {
    for (size_t i = 0; i < kFatalSignals.size(); ++i) {
      sigaction(kFatalSignals[i], &previous_[i], nullptr);
    }
    fatalSignalState = FatalSignalState{};
    lastScreenText.shown = -1;
  }
  FatalSignalGuard(const FatalSignalGuard&) = delete;
  FatalSignalGuard& operator=(const FatalSignalGuard&) = delete;

  // Records how to reset the display once the terminal description is known.
  static void recordReset() {
    fatalSignalState.resetLength = 0;
    for (const char* name : {"sgr0", "rmcup", "cnorm", "rmkx"}) appendCapability(name);
  }

 private:
  std::array<struct sigaction, kFatalSignals.size()> previous_{};
};

// The pipe through which the window-size handler reports a change, so that a wait for a key
// wakes up however the change and the wait fall in time. (Curses notices a change only while
// it is blocked reading; one that comes while it draws would go unnoticed until the next
// key, and the keys of a window it takes for too small are ignored.) Process-wide for the
// same reason as the fatal-signal state.
struct WindowSizePipe {
  int readEnd = -1;
  int writeEnd = -1;
};
WindowSizePipe windowSizePipe;

// Only async-signal-safe calls: write, and errno kept for the interrupted code.
void noteWindowSizeChange(int) {
  const int savedErrno = errno;
  if (windowSizePipe.writeEnd >= 0) {
    const ssize_t written = write(windowSizePipe.writeEnd, "w", 1);  // a full pipe: noted
    static_cast<void>(written);
  }
  errno = savedErrno;
}

// Follows the window size for as long as it lives: installs the SIGWINCH handler before
// curses starts (curses then leaves the signal to it) and restores the previous one.
class WindowSizeWatch {
 public:
  WindowSizeWatch() {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
      throw FatalError(ErrorNumber::deviceIo,
                       std::string("cannot take over the terminal: ") + std::strerror(errno));
    }
    windowSizePipe = WindowSizePipe{ends[0], ends[1]};
    struct sigaction action {};
    action.sa_handler = noteWindowSizeChange;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, &previous_);
  }
  ~WindowSizeWatch() {
    sigaction(SIGWINCH, &previous_, nullptr);
    close(windowSizePipe.readEnd);
    close(windowSizePipe.writeEnd);
    windowSizePipe = WindowSizePipe{};
  }
  WindowSizeWatch(const WindowSizeWatch&) = delete;
  WindowSizeWatch& operator=(const WindowSizeWatch&) = delete;

  // True when the window size has changed since the last call.
  static bool takeChange() {
    bool changed = false;
    char buffer[64];
    while (read(windowSizePipe.readEnd, buffer, sizeof buffer) > 0) changed = true;
    return changed;
  }
  static int readEnd() { return windowSizePipe.readEnd; }

 private:
  struct sigaction previous_ {};
};

// What ended a wait for input.
enum class Ready { input, windowSize, timeout, interrupted };

// Waits for a byte of input (or its end) or a change of the window size; `timeoutMs` < 0
// waits without a limit.
Ready waitForInput(int timeoutMs) {
  std::array<pollfd, 2> watched = {pollfd{STDIN_FILENO, POLLIN, 0},
                                   pollfd{WindowSizeWatch::readEnd(), POLLIN, 0}};
  const int ready = poll(watched.data(), watched.size(), timeoutMs);
  if (ready == 0) return Ready::timeout;
  if (ready < 0) return Ready::interrupted;  // a stop and continue (Ctrl-Z), a signal
  if (watched[1].revents != 0) return Ready::windowSize;
  return Ready::input;  // a byte, the end of the input or an error: the next read tells
}

// The screen colours 0..7 in the terminal's colour numbers.
constexpr std::array<short, 8> kBaseColours = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                               COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                               COLOR_YELLOW, COLOR_WHITE};

// The rows of a screen from the first to the last that is not blank, trailing blanks
// removed, each ended by a line feed: what the terminal keeps of the program's last screen.
std::string lastScreenRows(const Screen& screen) {
  int first = 1;
  int last = Screen::kRows;
  while (first <= last && screen.trimmedRow(first).empty()) ++first;
  while (last >= first && screen.trimmedRow(last).empty()) --last;
  std::string text;
  for (int row = first; row <= last; ++row) text += screen.trimmedRow(row) + "\n";
  return text;
}

// Keeps the text of a screen just drawn for the fatal-signal handler.
void keepForSignals(const Screen& screen) {
  const std::string text = lastScreenRows(screen);
  const size_t k = lastScreenText.shown == 0 ? 1 : 0;
  const size_t length = std::min(text.size(), lastScreenText.text[k].size());
  std::copy_n(text.data(), length, lastScreenText.text[k].data());
  lastScreenText.length[k] = length;
  std::atomic_signal_fence(std::memory_order_release);  // the text before the switch
  lastScreenText.shown = static_cast<sig_atomic_t>(k);
}

}  // namespace

// The terminal taken over: the fatal-signal handlers, the window-size watch, the curses
// screen and its colours.
class NcursesTerminal::Session {
 public:
  Session() {
    checkTerminalType();
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
      throw FatalError(ErrorNumber::deviceIo, "cannot take over the terminal (is TERM set?)");
    }
    FatalSignalGuard::recordReset();
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // No key translation by curses: it knows only the forms the terminal description names,
    // and would type the bytes of any other form as text. Every byte goes to the KeyDecoder.
    keypad(stdscr, FALSE);
    typeahead(-1);          // a typed key must not hold back the progress display
    nodelay(stdscr, TRUE);  // reads take what has come; waits are waitForInput's
    setUpColours();
  }
  ~Session() {
    if (isendwin() == FALSE) endwin();
    delscreen(screen_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Takes a change of the window size into curses; true when there was one.
  static bool followWindowSize() {
    if (!WindowSizeWatch::takeChange()) return false;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resize_term(size.ws_row, size.ws_col);
    }
    clearok(curscr, TRUE);  // what the terminal shows after the change is not known
    return true;
  }

  // The display attribute of a screen colour (0..31).
  chtype attribute(int colour) const { return attributes_[static_cast<size_t>(colour & 31)]; }

 private:
  void setUpColours() {
    for (size_t colour = 0; colour < 32; ++colour) {
      attributes_[colour] = (colour & 8) != 0 ? A_BOLD : A_NORMAL;
      if (colour >= 16) attributes_[colour] |= A_BLINK;
    }
    if (!has_colors() || start_color() == ERR || COLOR_PAIRS < 17) return;
    const bool sixteen = COLORS >= 16;
    for (short colour = 0; colour < 16; ++colour) {
      short foreground = kBaseColours[static_cast<size_t>(colour & 7)];
      if (sixteen && (colour & 8) != 0) foreground = static_cast<short>(foreground + 8);
      const short pair = static_cast<short>(colour + 1);
      init_pair(pair, foreground, COLOR_BLACK);
      for (int blink : {0, 16}) {
        chtype& attribute = attributes_[static_cast<size_t>(colour + blink)];
        if (sixteen) attribute &= ~static_cast<chtype>(A_BOLD);
        attribute |= static_cast<chtype>(COLOR_PAIR(pair));
      }
    }
    bkgdset(attributes_[7]);
  }

  FatalSignalGuard signals_;
  WindowSizeWatch windowSize_;
  SCREEN* screen_ = nullptr;
  std::array<chtype, 32> attributes_{};
};

namespace {

// How long the rest of a key's sequence may take to follow its ESC; a terminal sends it at
// once, a person typing Escape and another key takes much longer.
constexpr int kSequenceWaitMs = 50;

bool windowTooSmall() { return LINES < Screen::kRows || COLS < Screen::kColumns; }

void drawTooSmallNotice() {
  const std::string lines[] = {
      "The window is too small.", "Durnix needs 80 columns and 25 rows;",
      "this window has " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
      "Please enlarge it."};
  erase();
  int row = 0;
  for (const std::string& line : lines) {
    if (row >= LINES) break;
    mvaddnstr(row++, 0, line.c_str(), COLS);
  }
  curs_set(0);
  refresh();
}

}  // namespace

NcursesTerminal::NcursesTerminal() : session_(std::make_unique<Session>()) {}

NcursesTerminal::~NcursesTerminal() = default;

void NcursesTerminal::draw(const Screen& screen) {
  lastDraw_ = std::chrono::steady_clock::now();
  keepForSignals(screen);
  if (windowTooSmall()) {
    drawTooSmallNotice();
    return;
  }
  erase();
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const ScreenCell& cell = screen.cell(row, column);
      // Cells hold printable characters only; mapping them again keeps a control byte out
      // of the terminal even should a cell be filled some other way.
      const chtype character = static_cast<unsigned char>(visibleCharacter(cell.character));
      // The bottom right cell reports an error because the cursor cannot move past it; the
      // character is stored all the same.
      mvaddch(row - 1, column - 1, character | session_->attribute(cell.colour));
    }
  }
  move(screen.row() - 1, screen.column() - 1);
  refresh();
}

std::optional<std::string> NcursesTerminal::readKey(const Screen& screen) {
  bool readable = false;  // the last wait found something to read
  for (;;) {
    if (!keys_.empty()) {
      std::string key = std::move(keys_.front());
      keys_.pop_front();
      if (windowTooSmall()) continue;  // the user cannot see what the key would answer
      return key;
    }
    if (Session::followWindowSize()) {
      draw(screen);
      continue;
    }
    std::vector<std::string> decoded;
    errno = 0;
    const int byte = getch();
    if (byte == ERR) {
      if (errno == EINTR) continue;
      if (readable) return std::nullopt;  // something to read, yet no byte: the input ended
      switch (waitForInput(decoder_.pending() ? kSequenceWaitMs : -1)) {
        case Ready::input:
          readable = true;
          break;
        case Ready::timeout:
          decoder_.pause(decoded);  // nothing has followed the ESC in time
          break;
        case Ready::windowSize:
        case Ready::interrupted:
          break;
      }
    } else if (byte == KEY_RESIZE) {
      draw(screen);
    } else if (byte >= 0 && byte <= 0xff) {
      readable = false;
      decoder_.feed(static_cast<unsigned char>(byte), decoded);
    }
    keys_.insert(keys_.end(), decoded.begin(), decoded.end());
  }
}

std::optional<std::string> NcursesTerminal::waitKey(const Screen& screen) {
  curs_set(0);
  draw(screen);
  return readKey(screen);
}

std::optional<std::string> NcursesTerminal::waitLine(Screen& screen) {
  // The line is edited on a copy of the screen and echoed onto the screen once it has ended,
  // as the scripted terminal echoes it: the same keys read the same line and leave the same
  // screen in both terminals.
  Screen editing = screen;
  // The window of the line needs more than column 80; a cursor there edits on the next row.
  if (editing.column() == Screen::kColumns) editing.lineBreak();
  LineEditor editor(editing.row(), editing.column());
  curs_set(1);
  for (;;) {
    editor.draw(editing);
    draw(editing);
    std::optional<std::string> key = readKey(editing);
    if (!key) return std::nullopt;
    if (editor.feed(*key)) break;
  }
  curs_set(0);
  screen.echoLine(editor.text());
  return editor.text();
}

void NcursesTerminal::showProgress(const Screen& screen) {
  constexpr auto kInterval = std::chrono::milliseconds(50);
  if (std::chrono::steady_clock::now() - lastDraw_ < kInterval) return;
  curs_set(0);
  draw(screen);
}

void NcursesTerminal::finish(const Screen& screen) {
  if (isendwin() == FALSE) endwin();
  // Leaving the screen brings back what the terminal showed before the program, and with
  // it the end screens would vanish unread: the last screen's rows, from the first to the
  // last that is not blank, are written there once more as plain text.
  const std::string text = lastScreenRows(screen);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::unique_ptr<Terminal> makeInteractiveTerminal() { return std::make_unique<NcursesTerminal>(); }

}  // namespace durnix
