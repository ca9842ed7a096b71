// The scripted terminal: keys and lines from a byte stream, each screen written as text.
#include "console/scripted_terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/program_exit.h"

namespace durnix {
namespace {

// A scripted terminal reading `script` from memory and writing to a temporary file.
class ScriptedSession : public testing::Test {
 protected:
  void start(const std::string& script) {
    script_ = script;
    // fmemopen cannot open an empty buffer for reading; an empty script is a file at its end.
    input_ = script_.empty() ? std::tmpfile() : fmemopen(script_.data(), script_.size(), "r");
    output_ = std::tmpfile();
    ASSERT_NE(input_, nullptr);
    ASSERT_NE(output_, nullptr);
    terminal_.emplace(input_, output_);
  }
  void TearDown() override {
    if (input_ != nullptr) std::fclose(input_);
    if (output_ != nullptr) std::fclose(output_);
  }

  // Everything written so far, split into lines (the newlines removed).
  std::vector<std::string> outputLines() const {
    std::rewind(output_);
    std::vector<std::string> lines;
    std::string line;
    for (int c = std::fgetc(output_); c != EOF; c = std::fgetc(output_)) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line.push_back(static_cast<char>(c));
      }
    }
    EXPECT_EQ(line, "") << "the output ends with a complete line";
    return lines;
  }

  ScriptedTerminal& terminal() { return *terminal_; }

  std::string script_;
  std::FILE* input_ = nullptr;
  std::FILE* output_ = nullptr;
  std::optional<ScriptedTerminal> terminal_;
  Screen screen_;
};

TEST_F(ScriptedSession, AKeyIsOneByteAndNewlineIsEnter) {
  start("ab\n\r ");
  std::vector<std::string> keys;
  while (std::optional<std::string> key = terminal().waitKey(screen_)) keys.push_back(*key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "\r", "\r", " "}));
}

TEST_F(ScriptedSession, ALineDropsItsTrailingCarriageReturn) {
  start("first\r\nsecond\n\n  with blanks  \r\nlast");
  std::vector<std::string> lines;
  while (std::optional<std::string> line = terminal().waitLine(screen_)) lines.push_back(*line);
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", "  with blanks  ", "last"}));
}

TEST_F(ScriptedSession, KeysAndLinesShareOneStream) {
  start("y12,5\nN");
  EXPECT_EQ(terminal().waitKey(screen_), "y");
  EXPECT_EQ(terminal().waitLine(screen_), "12,5");
  EXPECT_EQ(terminal().waitKey(screen_), "N");
  EXPECT_EQ(terminal().waitKey(screen_), std::nullopt);
  EXPECT_EQ(terminal().waitLine(screen_), std::nullopt);
}

TEST_F(ScriptedSession, TheLineIsEchoedAtTheCursor) {
  start("4.5\n");
  screen_.moveTo(7, 10);
  screen_.printItem("a? ");
  ASSERT_EQ(terminal().waitLine(screen_), "4.5");
  EXPECT_EQ(screen_.trimmedRow(7), "         a? 4.5");
  EXPECT_EQ(screen_.column(), 16);
}

TEST_F(ScriptedSession, EachWaitWritesTheScreenAsTwentyFiveLinesAndAFormFeed) {
  start("k\nline\n");
  screen_.moveTo(25, 1);
  screen_.printItem("Z");
  screen_.moveTo(3, 5);
  screen_.printItem("HELLO   ");
  ASSERT_EQ(terminal().waitKey(screen_), "k");
  ASSERT_EQ(terminal().waitLine(screen_), "");  // the newline after the key
  ASSERT_EQ(terminal().waitLine(screen_), "line");
  EXPECT_EQ(terminal().waitKey(screen_), std::nullopt);  // a wait at the end writes too
  terminal().finish(screen_);

  const std::vector<std::string> lines = outputLines();
  ASSERT_EQ(lines.size(), 5u * 26u);
  for (size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE("screen " + std::to_string(k + 1));
    const auto screen = lines.begin() + static_cast<long>(26 * k);
    EXPECT_EQ(screen[25], "\f");
    // Trailing blanks are removed; the echo of "line" shows from the fourth screen on.
    EXPECT_EQ(screen[2], k < 3 ? "    HELLO" : "    HELLO   line");
    EXPECT_EQ(screen[24], "Z");
    for (int r : {0, 1, 3, 23}) EXPECT_EQ(screen[r], "") << "row " << r + 1;
  }
}

// The line is read as typed, but the screen (and so the output) shows every byte that is
// not a printable character as '?': no typed byte reaches the output as a control byte.
TEST_F(ScriptedSession, ControlBytesOfALineAreReadButNotWritten) {
  const std::string typed = std::string("\x1b]2;INJECTED\x07 a\0b\rc\xff", 20);
  start("D" + typed + "\nQ");
  EXPECT_EQ(terminal().waitKey(screen_), "D");
  screen_.moveTo(7, 1);
  screen_.printItem("a? ");
  EXPECT_EQ(terminal().waitLine(screen_), typed);
  EXPECT_EQ(screen_.trimmedRow(7), "a? ?]2;INJECTED? a?b?c?");
  EXPECT_EQ(terminal().waitKey(screen_), "Q");
  terminal().finish(screen_);

  std::rewind(output_);
  std::string written;
  for (int c = std::fgetc(output_); c != EOF; c = std::fgetc(output_)) {
    written.push_back(static_cast<char>(c));
  }
  ASSERT_FALSE(written.empty());
  for (size_t k = 0; k < written.size(); ++k) {
    const char c = written[k];
    EXPECT_TRUE((c >= ' ' && c <= '~') || c == '\n' || c == '\f')
        << "byte " << static_cast<int>(static_cast<unsigned char>(c)) << " at " << k;
  }
}

// An output that cannot be written (a full disc, a closed descriptor) is a fatal output
// error at the first screen, never a silent loss of the screens.
TEST(ScriptedTerminalOutput, AFailedWriteIsAFatalOutputError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  struct Case {
    const char* name;
    bool line;
  } cases[] = {{"waiting for a key", false}, {"waiting for a line", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* input = std::tmpfile();
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(input, nullptr);
    ASSERT_NE(full, nullptr);
    std::fputs("k\n", input);
    std::rewind(input);
    ScriptedTerminal terminal(input, full);
    Screen screen;
    try {
      if (c.line) {
        terminal.waitLine(screen);
      } else {
        terminal.waitKey(screen);
      }
      ADD_FAILURE() << "no error";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.number(), 57);
      EXPECT_STREQ(error.what(),
                   "cannot write the screen to standard output: No space left on device");
    }
    EXPECT_EQ(std::ftell(input), 0) << "nothing is read once the screen is lost";
    // The failure has been reported: the last screen is not tried again.
    terminal.finish(screen);
    EXPECT_FALSE(terminal.finishError().has_value());
    std::fclose(full);
    std::fclose(input);
  }
}

// The last screen is written while the program ends, when a fatal error may already be on
// its way to the user: its failure is kept for the caller to report, not thrown.
TEST(ScriptedTerminalOutput, AFailedLastScreenIsKeptForTheCaller) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  ScriptedTerminal terminal(stdin, full);
  EXPECT_FALSE(terminal.finishError().has_value());
  EXPECT_NO_THROW(terminal.finish(Screen{}));
  ASSERT_TRUE(terminal.finishError().has_value());
  EXPECT_EQ(terminal.finishError()->number(), 57);
  EXPECT_STREQ(terminal.finishError()->what(),
               "cannot write the screen to standard output: No space left on device");
  std::fclose(full);
}

}  // namespace
}  // namespace durnix
