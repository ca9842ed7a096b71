// The interactive terminal: the 80 x 25 colour screen and the keyboard of a real terminal.
#include "console/ncurses_terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "console/line_editor.h"
#include "console/program_exit.h"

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

constexpr std::array<int, 3> kFatalSignals = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: tcsetattr, write and _exit.
void restoreTerminalAndExit(int signalNumber) {
  const FatalSignalState& state = fatalSignalState;
  if (state.haveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &state.shellModes);
  if (state.resetLength > 0) {
    const ssize_t written = write(STDOUT_FILENO, state.reset.data(), state.resetLength);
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

// The screen colours 0..7 in the terminal's colour numbers.
constexpr std::array<short, 8> kBaseColours = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                               COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                               COLOR_YELLOW, COLOR_WHITE};

}  // namespace

// The terminal taken over: the fatal-signal handlers, the curses screen and its colours.
class NcursesTerminal::Session {
 public:
  Session() {
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
      throw FatalError(ErrorNumber::deviceIo, "cannot take over the terminal (is TERM set?)");
    }
    FatalSignalGuard::recordReset();
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    typeahead(-1);  // a typed key must not hold back the progress display
    set_escdelay(25);
    setUpColours();
  }
  ~Session() {
    if (isendwin() == FALSE) endwin();
    delscreen(screen_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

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
  SCREEN* screen_ = nullptr;
  std::array<chtype, 32> attributes_{};
};

namespace {

// Curses' codes of the function and cursor keys and the codes of their key texts.
struct ExtendedKey {
  int curses;
  KeyCode code;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {KEY_F(11), KeyCode::f11},   {KEY_F(12), KeyCode::f12},      {KEY_HOME, KeyCode::home},
    {KEY_A1, KeyCode::home},     {KEY_UP, KeyCode::up},          {KEY_PPAGE, KeyCode::pageUp},
    {KEY_A3, KeyCode::pageUp},   {KEY_LEFT, KeyCode::left},      {KEY_B2, KeyCode::centre},
    {KEY_RIGHT, KeyCode::right}, {KEY_END, KeyCode::end},        {KEY_C1, KeyCode::end},
    {KEY_DOWN, KeyCode::down},   {KEY_NPAGE, KeyCode::pageDown}, {KEY_C3, KeyCode::pageDown},
    {KEY_IC, KeyCode::insert},   {KEY_DC, KeyCode::del},         {KEY_BTAB, KeyCode::shiftTab},
};

// The key text of one key read by curses; empty for events that are not keys.
std::optional<std::string> keyText(int key) {
  if (key == '\n' || key == '\r' || key == KEY_ENTER) return std::string(kEnterKey);
  if (key == KEY_BACKSPACE || key == 8 || key == 127) return std::string(kBackspaceKey);
  if (key == 0) return extendedKey(KeyCode::ctrlAt);
  if (key > 0 && key < 256) return std::string(1, static_cast<char>(key));
  if (key >= KEY_F(1) && key <= KEY_F(10)) {
    return extendedKey(static_cast<KeyCode>(static_cast<int>(KeyCode::f1) + key - KEY_F(1)));
  }
  for (const ExtendedKey& extended : kExtendedKeys) {
    if (extended.curses == key) return extendedKey(extended.code);
  }
  if (key == KEY_MOUSE) return std::nullopt;
  return extendedKey(KeyCode::otherSpecial);
}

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
  for (;;) {
    errno = 0;
    const int key = getch();
    if (key == ERR) {
      if (errno == EINTR) continue;  // a stop and continue (Ctrl-Z) interrupts the wait
      return std::nullopt;
    }
    if (key == KEY_RESIZE) {
      draw(screen);
      continue;
    }
    if (windowTooSmall()) continue;  // the user cannot see what the key would answer
    if (std::optional<std::string> text = keyText(key)) return text;
  }
}

std::optional<std::string> NcursesTerminal::waitKey(const Screen& screen) {
  curs_set(0);
  draw(screen);
  return readKey(screen);
}

std::optional<std::string> NcursesTerminal::waitLine(Screen& screen) {
  // A line needs at least one free column on its row; a cursor in column 80 starts the line
  // on the next row.
  if (screen.column() == Screen::kColumns) screen.lineBreak();
  LineEditor editor(screen.row(), screen.column());
  curs_set(1);
  for (;;) {
    editor.draw(screen);
    draw(screen);
    std::optional<std::string> key = readKey(screen);
    if (!key) return std::nullopt;
    if (editor.feed(*key)) break;
  }
  editor.draw(screen);
  curs_set(0);
  return editor.text();
}

void NcursesTerminal::showProgress(const Screen& screen) {
  constexpr auto kInterval = std::chrono::milliseconds(50);
  if (std::chrono::steady_clock::now() - lastDraw_ < kInterval) return;
  curs_set(0);
  draw(screen);
}

void NcursesTerminal::finish(const Screen&) {
  if (isendwin() == FALSE) endwin();
}

std::unique_ptr<Terminal> makeInteractiveTerminal() { return std::make_unique<NcursesTerminal>(); }

}  // namespace durnix
