// Prompts of the program asked again at the same place, or in the place of an earlier one:
// the row shows the line that was read, not what is left of the earlier answer.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/memory_terminal.h"
#include "driver/program.h"
#include "support/scratch_directory.h"

namespace durnix {
namespace {

// A memory terminal that keeps the screen as it stands once each line has been echoed.
class EchoRecorder : public Terminal {
 public:
  std::optional<std::string> waitKey(const Screen& screen) override {
    return inner.waitKey(screen);
  }
  std::optional<std::string> waitLine(Screen& screen) override {
    std::optional<std::string> line = inner.waitLine(screen);
    if (line) echoes.push_back(screen);
    return line;
  }
  MemoryTerminal inner;
  std::vector<Screen> echoes;
};

// The rows (trailing blanks removed) holding `label` in the screens after the echoes.
std::vector<std::string> rowsWith(const std::vector<Screen>& screens, const std::string& label) {
  std::vector<std::string> rows;
  for (const Screen& screen : screens) {
    for (int r = 1; r <= Screen::kRows; ++r) {
      if (screen.rowText(r).find(label) != std::string::npos) rows.push_back(screen.trimmedRow(r));
    }
  }
  return rows;
}

TEST(ReaskedPrompt, TheRowShowsTheLineThatWasRead) {
  struct Case {
    const char* name;
    std::vector<std::string> keysAndLines;  // a key is a one-character text before a line
    const char* label;
    const char* lastRow;  // the row holding the label after the last line
  } cases[] = {
      {"an axis above 150 A, then 10", {"D", "151", "10"}, "a  = [", "a  = [ 10.000]? 10"},
      {"an angle of 180, then 90",
       {"D", "", "", "", "180", "90"},
       "alpha = [",
       "alpha = [  90.00]? 90"},
      {"the criterion, then the error in its place",
       {"C", "2.75", "0.05"},
       "Experimental Error(degree):[",
       "Experimental Error(degree):[0.1]? 0.05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScratchDirectory directory;
    EchoRecorder terminal;
    terminal.inner.queueKey(c.keysAndLines.front());
    for (size_t k = 1; k < c.keysAndLines.size(); ++k) {
      terminal.inner.queueLine(c.keysAndLines[k]);
    }
    std::ostringstream errors;
    EXPECT_EQ(runProgram("", terminal, directory.path(), errors), 0);
    EXPECT_EQ(errors.str(), "");
    const std::vector<std::string> rows = rowsWith(terminal.echoes, c.label);
    ASSERT_FALSE(rows.empty());
    const std::string& last = rows.back();
    ASSERT_GE(last.size(), std::string(c.lastRow).size()) << last;
    EXPECT_EQ(last.substr(last.size() - std::string(c.lastRow).size()), c.lastRow);
  }
}

// A long answer is echoed within its row, as the line editor showed it while it was typed:
// its last characters up to column 79. The next prompt, on the next row, starts on a blank
// row and nothing of the answer is left beside it.
TEST(ReaskedPrompt, ALongAnswerStaysWithinItsRow) {
  // An axis of 200 A written with 67 characters: above the limit, so a is asked again.
  std::string digits = "200.";
  for (int k = 0; digits.size() < 67; ++k) digits += static_cast<char>('0' + (k + 1) % 10);
  const std::string prompt = std::string(26, ' ') + "a  = [ 10.000]? ";  // up to column 42
  struct Case {
    const char* name;
    std::vector<std::string> keysAndLines;
    int echo;          // which echo to look at
    int row;           // the row to look at
    std::string text;  // that row, trailing blanks removed
  } cases[] = {
      {"the long answer", {"D", digits, "10"}, 0, 7, prompt + digits.substr(67 - 37)},
      {"the row below it", {"D", digits, "10"}, 0, 8, ""},
      {"the answer asked again", {"D", digits, "10"}, 1, 7, prompt + "10"},
      {"an answer of 37 characters is whole",
       {"D", digits.substr(0, 37), "10"},
       0,
       7,
       prompt + digits.substr(0, 37)},
      {"the next prompt's row after a long answer asked again",
       {"D", "10", digits.substr(0, 60), "11", ""},
       3,
       9,
       std::string(26, ' ') + "c  = [ 10.000]?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScratchDirectory directory;
    EchoRecorder terminal;
    terminal.inner.queueKey(c.keysAndLines.front());
    for (size_t k = 1; k < c.keysAndLines.size(); ++k) {
      terminal.inner.queueLine(c.keysAndLines[k]);
    }
    std::ostringstream errors;
    EXPECT_EQ(runProgram("", terminal, directory.path(), errors), 0);
    ASSERT_GT(terminal.echoes.size(), static_cast<size_t>(c.echo));
    EXPECT_EQ(terminal.echoes[static_cast<size_t>(c.echo)].trimmedRow(c.row), c.text);
  }
}

}  // namespace
}  // namespace durnix
