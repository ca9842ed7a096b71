// The interactive terminal end to end: the built program on a pseudo-terminal, driven by the
// bytes a terminal sends for its keys, checked against what a scripted run of the same keys
// reads and shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/pty_program.h"
#include "support/child_process.h"
#include "support/scratch_directory.h"

namespace durnix {
namespace {

using test_support::PtyProgram;
using test_support::ScratchDirectory;

// What one program run left behind.
struct RunResult {
  int status = -1;
  std::string output;   // everything written to the terminal or to standard output
  std::string listing;  // DURNIX.LIS, empty when none was written
};

// A scripted run: `input` on standard input, standard output collected.
RunResult runScripted(const std::string& input) {
  ScratchDirectory directory;
  test_support::ChildOptions options;
  options.directory = directory.path();
  options.input = input;
  const test_support::ChildRun run = test_support::runChild(DURNIX_BINARY, {}, options);
  RunResult result;
  result.status = run.status;
  result.output = run.out;
  result.listing = directory.read("DURNIX.LIS");
  return result;
}

// A run in `directory` on a terminal of the given type.
PtyProgram::Options optionsIn(const ScratchDirectory& directory,
                              std::string term = "xterm-256color") {
  PtyProgram::Options options;
  options.directory = directory.path();
  options.term = std::move(term);
  return options;
}

// The marker of the first screen: the menu line is drawn last.
constexpr const char* kMenuShown = "Q = Quit";

// An interactive run: `keys` typed once the first screen is up, then the program's end.
RunResult runInteractive(const std::string& keys, PtyProgram::Options options = {}) {
  ScratchDirectory directory;
  options.directory = directory.path();
  PtyProgram program(options);
  RunResult result;
  EXPECT_TRUE(program.started());
  if (!program.started()) return result;
  EXPECT_TRUE(program.waitFor(kMenuShown)) << program.output();
  program.send(keys);
  result.status = program.waitForExit();
  result.output = program.output();
  result.listing = directory.read("DURNIX.LIS");
  return result;
}

// Bytes of the keys as a terminal sends them.
constexpr const char* kEnter = "\r";
std::string csi(const std::string& rest) { return "\x1b[" + rest; }
std::string ss3(const std::string& rest) { return "\x1bO" + rest; }

// Home, End, Delete, Insert and the cursor keys act in line entry in the forms terminals
// send them, whatever the terminal description says (xterm-256color names other forms for
// some of them); modified keys and unknown sequences are taken whole and type nothing.
TEST(InteractiveTerminal, EditingKeysInTheirCommonForms) {
  const std::vector<std::string> lines = {
      // a: Home and End as ESC [ 1 ~ and ESC [ 4 ~ (tmux)
      "2.5" + csi("1~") + "1" + csi("4~") + "0",
      // b: Home and End as ESC [ H and ESC [ F
      "1.5" + csi("H") + "1" + csi("F") + "0",
      // c: Left in the normal cursor mode, Delete, Insert
      "1x3.5" + csi("D") + csi("D") + csi("D") + csi("D") + csi("3~") + csi("2~"),
      // alpha: Home in the application cursor mode
      "0" + ss3("H") + "9",
      // beta: Home as ESC [ 7 ~ (rxvt)
      "0" + csi("7~") + "9",
      // gamma: a pasted-text mark, Control-Right and Up: nothing typed
      "9" + csi("200~") + csi("1;5C") + csi("A") + "0",
      // lattice: Left, Delete, Right in the application cursor mode
      "x" + csi("D") + csi("3~") + "P" + ss3("C"),
  };
  std::string keys = "LD";
  for (const std::string& line : lines) keys += line + kEnter;
  keys += "Q";
  const RunResult interactive = runInteractive(keys);
  const RunResult scripted = runScripted("LD12.50\n11.50\n13.5\n90\n90\n90\nP\nQ");
  EXPECT_EQ(interactive.status, 0) << interactive.output;
  EXPECT_EQ(scripted.status, 0);
  ASSERT_NE(scripted.listing.find("12.500  11.500  13.500"), std::string::npos) << scripted.listing;
  EXPECT_EQ(interactive.listing, scripted.listing);
}

// Escape and the function keys are keys at the menu: each gives the wrong-option screen.
// ESC alone becomes the Escape key once nothing follows it.
TEST(InteractiveTerminal, EscapeAndFunctionKeysAreKeysAtTheMenu) {
  ScratchDirectory directory;
  PtyProgram program(optionsIn(directory));
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitFor(kMenuShown)) << program.output();
  constexpr const char* kWrongOption = "Wrong or no option selected, try again !";
  size_t from = program.output().size();
  program.send("\x1b");
  EXPECT_TRUE(program.waitFor(kWrongOption, from)) << program.output().substr(from);
  from = program.output().size();
  program.send("H");
  EXPECT_TRUE(program.waitFor("analyzes a translation lattice", from))
      << program.output().substr(from);
  from = program.output().size();
  program.send(csi("15~"));  // F5
  EXPECT_TRUE(program.waitFor(kWrongOption, from)) << program.output().substr(from);
  program.send("Q");
  EXPECT_EQ(program.waitForExit(), 0);
}

// Every change of the window size is followed, also one that comes while the screen is
// being drawn: each change is made as soon as the notice for the last one starts to show,
// and once the window is enlarged again the keys act.
TEST(InteractiveTerminal, AChangeOfTheWindowSizeWhileDrawingIsFollowed) {
  ScratchDirectory directory;
  PtyProgram program(optionsIn(directory));
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitFor(kMenuShown)) << program.output();
  for (unsigned short columns = 50; columns < 60; ++columns) {
    const size_t from = program.output().size();
    program.resize(20, columns);
    const std::string notice = "this window has " + std::to_string(columns) + " x 20.";
    ASSERT_TRUE(program.waitFor(notice, from)) << program.output().substr(from);
  }
  const size_t from = program.output().size();
  program.resize(25, 80);
  EXPECT_TRUE(program.waitFor(kMenuShown, from)) << program.output().substr(from);
  program.send("Q");
  EXPECT_EQ(program.waitForExit(), 0);
}

// Keys typed as lines: "\n" ends each line in the scripted form; the terminal sends "\r".
std::string typedAtTheTerminal(std::string keys) {
  for (char& c : keys) {
    if (c == '\n') c = '\r';
  }
  return keys;
}

// A line longer than the rest of its row is read whole, as in a scripted run: the matrix
// rows are asked after prompts that leave ten columns, the first row answered with eleven
// characters, the third with 28.
TEST(InteractiveTerminal, ALineLongerThanTheRestOfTheRowIsReadWhole) {
  const std::string keys =
      "LD\n\n\n\n\n\nX\n0.666667,0.333333,0.333333\n-0.333333,0.333333,0.333333\n"
      "-0.333333,-0.666667,0.333333\n"
      "D\n\n\n\n\n\n\n0.5,0.5,0.5\n\n-0.333333,-0.666667,0.333333\nQ";
  const RunResult scripted = runScripted(keys);
  const RunResult interactive = runInteractive(typedAtTheTerminal(keys));
  EXPECT_EQ(scripted.status, 0);
  EXPECT_EQ(interactive.status, 0) << interactive.output;
  ASSERT_NE(
      scripted.listing.find("X = (  0.50  0.50  0.50 /  -0.33  0.33  0.33 /  -0.33 -0.67  0.33 )"),
      std::string::npos)
      << scripted.listing;
  EXPECT_EQ(interactive.listing, scripted.listing);
}

// The rows of the last scripted screen from the first to the last that is not blank, each
// ended as the terminal ends a line ("\r\n").
std::string lastScreenRows(const std::string& screens) {
  const size_t end = screens.rfind("\f\n");
  const size_t start = screens.rfind("\f\n", end == std::string::npos ? end : end - 1);
  std::string screen = screens.substr(start == std::string::npos ? 0 : start + 2,
                                      end == std::string::npos ? 0 : end - (start + 2));
  std::vector<std::string> rows;
  for (size_t from = 0, to; (to = screen.find('\n', from)) != std::string::npos; from = to + 1) {
    rows.push_back(screen.substr(from, to - from));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  size_t first = 0;
  while (first < rows.size() && rows[first].empty()) ++first;
  std::string block;
  for (size_t k = first; k < rows.size(); ++k) block += rows[k] + "\r\n";
  return block;
}

// Leaving the screen (xterm's rmcup) brings back what the terminal showed before the
// program; the last screen's text is written there, so that the end screens stay readable.
TEST(InteractiveTerminal, TheLastScreenStaysAfterTheProgramLeaves) {
  struct Case {
    const char* name;
    const char* keys;
    const char* shown;  // a row the block must hold
  } cases[] = {
      {"quit", "Q", "End of program Durnix"},
      {"listing, then quit", "LQ", "Hard-Copy Listing on: DURNIX.LIS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult interactive = runInteractive(c.keys);
    const RunResult scripted = runScripted(c.keys);
    EXPECT_EQ(interactive.status, 0);
    const std::string block = lastScreenRows(scripted.output);
    ASSERT_NE(block.find(c.shown), std::string::npos) << block;
    const size_t restored = interactive.output.rfind("\x1b[?1049l");
    ASSERT_NE(restored, std::string::npos) << "the program leaves the alternate screen";
    EXPECT_NE(interactive.output.find(block, restored), std::string::npos)
        << interactive.output.substr(restored);
  }
}

// A program ended by SIGINT, SIGTERM or SIGHUP restores the terminal and leaves its last
// screen there as after Q, and its status tells the signal.
TEST(InteractiveTerminal, TheLastScreenStaysAfterAnEndBySignal) {
  const std::string block = lastScreenRows(runScripted("").output);
  ASSERT_NE(block.find("H = Help, C = Crit, D = Data"), std::string::npos) << block;
  struct Case {
    const char* name;
    int number;
  } cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory directory;
    PtyProgram program(optionsIn(directory));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitFor(kMenuShown)) << program.output();
    program.signal(c.number);
    EXPECT_EQ(program.waitForExit(), 128 + c.number);
    const std::string& output = program.output();
    const size_t restored = output.rfind("\x1b[?1049l");
    ASSERT_NE(restored, std::string::npos) << "the program leaves the alternate screen";
    EXPECT_NE(output.find(block, restored), std::string::npos) << output.substr(restored);
  }
}

// A long answer stays within its row on the terminal too: a of 200 A written with 67
// characters is asked again, and the next prompt stands on a row of its own. The screen as it
// stood at the b prompt is read back from what a signal leaves on the terminal.
TEST(InteractiveTerminal, ALongAnswerStaysWithinItsRow) {
  std::string answer = "200.";
  for (int k = 0; answer.size() < 67; ++k) answer += static_cast<char>('0' + (k + 1) % 10);
  ScratchDirectory directory;
  PtyProgram program(optionsIn(directory));
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitFor(kMenuShown)) << program.output();
  const size_t before = program.output().size();
  program.send("D" + answer + kEnter + "10" + kEnter);
  ASSERT_TRUE(program.waitFor("b  = [", before)) << program.output();
  program.signal(SIGTERM);
  EXPECT_EQ(program.waitForExit(), 128 + SIGTERM);
  const std::string& output = program.output();
  const size_t restored = output.rfind("\x1b[?1049l");
  ASSERT_NE(restored, std::string::npos);
  const std::string indent(26, ' ');
  EXPECT_NE(output.find("\r\n" + indent + "a  = [ 10.000]? 10\r\n" + indent + "b  = [ 10.000]?\r\n",
                        restored),
            std::string::npos)
      << output.substr(restored);
}

// A fatal error ends the program with its message after the last screen's text.
TEST(InteractiveTerminal, AFatalErrorIsReportedBelowTheLastScreen) {
  ScratchDirectory directory;
  std::filesystem::create_directory(directory.path() / "DURNIX.LIS");
  PtyProgram program(optionsIn(directory));
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitFor(kMenuShown)) << program.output();
  program.send("L");
  EXPECT_EQ(program.waitForExit(), 1);
  const std::string& output = program.output();
  const size_t restored = output.rfind("\x1b[?1049l");
  ASSERT_NE(restored, std::string::npos);
  const size_t menu = output.find("H = Help, C = Crit, D = Data", restored);
  const size_t message = output.find(
      "durnix: error 75: cannot create the listing file DURNIX.LIS: Is a directory\r\n", restored);
  EXPECT_NE(menu, std::string::npos) << output.substr(restored);
  EXPECT_NE(message, std::string::npos) << output.substr(restored);
  EXPECT_LT(menu, message);
}

// A terminal that cannot be driven as an 80 x 25 screen is refused at once, with a hint to
// set TERM, before anything is drawn; keys are never taken on a blank display.
TEST(InteractiveTerminal, ATerminalThatCannotAddressTheCursorIsRefused) {
  const std::string hint = "; set TERM to the terminal's type (for example xterm-256color)";
  struct Case {
    const char* name;
    std::string term;
    std::string message;
  } cases[] = {
      {"dumb", "dumb", "TERM=dumb cannot move the cursor"},
      {"unknown", "no-such-terminal-xyz", "TERM=no-such-terminal-xyz is not a known terminal type"},
      {"not set", "", "TERM is not set"},
      {"control bytes", "x\x1b]2;X\x07", "TERM=x?]2;X? is not a known terminal type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory directory;
    PtyProgram program(optionsIn(directory, c.term));
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.waitForExit(), 1) << program.output();
    EXPECT_EQ(program.output(),
              "durnix: error 57: cannot take over the terminal: " + c.message + hint + "\r\n");
  }
}

}  // namespace
}  // namespace durnix
