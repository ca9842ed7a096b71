// The scripted terminal: keys and lines from a byte stream, each screen written as text.
#include "console/scripted_terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace durnix
