// The 52 built-in test cells through durnix-batch and through the console program: every
// number of every result the console shows equal, digit for digit, in the console's rows.
#include <gtest/gtest.h>

#include <sstream>

#include "program_run.h"
#include "tables/test_data.h"

namespace durnix::batch {
namespace {

using test::linesOf;
using test::runBatchProgram;
using test::runProgram;

// The rows of one result screen that both programs print.
struct ResultRows {
  std::string input, reduced, storedMatrix, conventional;
  std::vector<std::string> transformation;  // the heading and the three matrix rows
  std::string after;                        // the console's row after them (empty)
  bool judgedOk = false;                    // the console's test verdict "O.K."

  std::vector<std::string> rows() const {
    std::vector<std::string> all = {input, reduced, storedMatrix, conventional};
    all.insert(all.end(), transformation.begin(), transformation.end());
    return all;
  }
};

// The console's rows of a result equal the batch program's. A value too large for its
// picture lengthens a line, and an item that would run past the 80 columns of the screen
// moves to the start of the next row: then the screen row is the start of the batch line,
// the next row starts with the rest of it, and as the rows after it are shifted the
// comparison of the result ends there.
void expectSameRows(const ResultRows& console, const ResultRows& batch) {
  std::vector<std::string> screen = console.rows();
  screen.push_back(console.after);
  const std::vector<std::string> text = batch.rows();
  ASSERT_EQ(screen.size(), text.size() + 1);
  auto withoutLeadingBlanks = [](const std::string& line) {
    return line.substr(std::min(line.find_first_not_of(' '), line.size()));
  };
  for (size_t k = 0; k < text.size(); ++k) {
    if (screen[k].size() < text[k].size() && text[k].compare(0, screen[k].size(), screen[k]) == 0) {
      const std::string rest = withoutLeadingBlanks(text[k].substr(screen[k].size()));
      EXPECT_EQ(withoutLeadingBlanks(screen[k + 1]).substr(0, rest.size()), rest);
      return;
    }
    EXPECT_EQ(screen[k], text[k]);
  }
}

// The results of one stored matrix, in the order shown.
using ResultGroup = std::vector<ResultRows>;

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Adds a result to the last group, or to a new one when its stored matrix changes.
void addResult(std::vector<ResultGroup>& groups, const ResultRows& rows) {
  if (groups.empty() || groups.back().back().storedMatrix != rows.storedMatrix ||
      groups.back().back().input != rows.input || groups.back().back().reduced != rows.reduced) {
    groups.emplace_back();
  }
  groups.back().push_back(rows);
}

// The result screens of the console's scripted output for one test set: every screen whose
// fifth row is the conventional cell, until the first other screen after them.
std::vector<ResultGroup> consoleResults(const std::string& keys) {
  const test::ProgramRun run = runProgram(DURNIX_BINARY, {}, keys);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = linesOf(run.out);
  std::vector<ResultGroup> groups;
  bool inResults = false;
  for (size_t start = 0; start + 26 <= lines.size(); start += 26) {
    const std::vector<std::string> screen(lines.begin() + static_cast<long>(start),
                                          lines.begin() + static_cast<long>(start) + 25);
    if (!startsWith(screen[4], "Convent Cell")) {
      if (inResults) break;
      continue;
    }
    inResults = true;
    ResultRows rows;
    rows.input = screen[2];
    rows.reduced = screen[3];
    rows.conventional = screen[4];
    const size_t ok = rows.conventional.find("  O.K.");
    rows.judgedOk = ok != std::string::npos;
    if (rows.judgedOk) rows.conventional.erase(ok);
    if (startsWith(screen[5], "SUPER") || startsWith(screen[5], "SUB"))
      rows.storedMatrix = screen[5];
    rows.transformation.assign(screen.begin() + 6, screen.begin() + 10);
    rows.after = screen[10];
    addResult(groups, rows);
  }
  return groups;
}

// durnix-batch's text output, record by record.
std::vector<std::vector<ResultGroup>> batchResults(const std::string& cells,
                                                   const std::vector<std::string>& options) {
  std::vector<std::string> arguments = options;
  arguments.insert(arguments.end(),
                   {"--criterion", "2", "--error", "0.05", "--format", "text", "--quiet", "-"});
  const test::ProgramRun run = runBatchProgram(arguments, cells);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = linesOf(run.out);
  std::vector<std::vector<ResultGroup>> records;
  ResultRows current;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (startsWith(line, "=== ")) {
      records.emplace_back();
    } else if (startsWith(line, "Input   Cell")) {
      current.input = line;
      current.storedMatrix.clear();
    } else if (startsWith(line, "Reduced Cell")) {
      current.reduced = line;
    } else if (startsWith(line, "SUPER") || startsWith(line, "SUB")) {
      current.storedMatrix = line;
    } else if (startsWith(line, "Convent Cell") && i + 4 < lines.size()) {
      current.conventional = line;
      current.transformation.assign(lines.begin() + static_cast<long>(i) + 1,
                                    lines.begin() + static_cast<long>(i) + 5);
      addResult(records.back(), current);
      i += 4;
    }
  }
  return records;
}

// The 52 test cells as a data file, one a line.
std::string testCells() {
  static constexpr const char* kLetters[] = {"", "P", "I", "R", "F", "A", "B", "C", "X"};
  std::string cells;
  for (int n = 1; n <= kTestCount; ++n) {
    const TestDataSet& record = testRecord(n);
    for (const char* value : record.cell) cells += std::string(value) + ",";
    cells += std::string("\"") + kLetters[record.latticeIndex] + "\"\n";
  }
  return cells;
}

// The answers to every question the console can ask while it shows the results of `batch`:
// one for each result (CONTINUE after a pseudo-symmetric one) and each stored matrix (CONTINUE
// SUPER/SUB LOOP), and no more, as every key beyond them redraws the menu.
std::string answers(const std::vector<ResultGroup>& batch) {
  size_t count = batch.size();
  for (const ResultGroup& group : batch) count += group.size();
  return std::string(count, 'Y');
}

// Each group of results the console shows is the start of the batch program's group for
// the same stored matrix; the console stops early only at a result judged O.K. Returns the
// number of results compared.
size_t expectSameResults(const std::vector<ResultGroup>& console,
                         const std::vector<ResultGroup>& batch) {
  size_t compared = 0;
  EXPECT_FALSE(console.empty());
  EXPECT_EQ(console.size(), batch.size());
  for (size_t g = 0; g < console.size() && g < batch.size(); ++g) {
    SCOPED_TRACE("stored matrix " + std::to_string(g + 1));
    EXPECT_LE(console[g].size(), batch[g].size());
    for (size_t r = 0; r < console[g].size() && r < batch[g].size(); ++r) {
      SCOPED_TRACE("result " + std::to_string(r + 1));
      expectSameRows(console[g][r], batch[g][r]);
      ++compared;
    }
    if (console[g].size() < batch[g].size()) {
      EXPECT_TRUE(console[g].back().judgedOk);
    }
  }
  return compared;
}

TEST(ConsoleComparison, TheFiftyTwoTestCellsGiveTheConsolesResults) {
  const std::vector<std::vector<ResultGroup>> batch = batchResults(testCells(), {});
  ASSERT_EQ(batch.size(), static_cast<size_t>(kTestCount));
  size_t compared = 0;
  for (int n = 1; n <= kTestCount; ++n) {
    SCOPED_TRACE("test " + std::to_string(n));
    // A single test set: every CONTINUE answered yes, criteria 2 and 0.05.
    const std::vector<ResultGroup> console =
        consoleResults("T" + std::to_string(n) + "\n" + answers(batch[static_cast<size_t>(n - 1)]));
    compared += expectSameResults(console, batch[static_cast<size_t>(n - 1)]);
  }
  EXPECT_GT(compared, static_cast<size_t>(kTestCount));
}

TEST(ConsoleComparison, SuperAndSubCellLoopsGiveTheConsolesResults) {
  const std::string cells = testCells();
  struct Case {
    const char* consoleKeys;  // the S or U option with its determinant limit
    std::vector<std::string> options;
  } cases[] = {
      {"S2\n", {"--super", "2"}},
      {"U2\n", {"--sub", "2"}},
      {"S4\n", {"--super", "4"}},
      {"U3\n", {"--sub", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.consoleKeys);
    const std::vector<std::vector<ResultGroup>> batch = batchResults(cells, c.options);
    ASSERT_EQ(batch.size(), static_cast<size_t>(kTestCount));
    size_t compared = 0;
    for (int n = 1; n <= kTestCount; ++n) {
      SCOPED_TRACE("test " + std::to_string(n));
      const std::vector<ResultGroup>& expected = batch[static_cast<size_t>(n - 1)];
      const std::vector<ResultGroup> console = consoleResults(
          c.consoleKeys + std::string("T") + std::to_string(n) + "\n" + answers(expected));
      compared += expectSameResults(console, expected);
    }
    EXPECT_GT(compared, 8u * kTestCount);
  }
}

}  // namespace
}  // namespace durnix::batch
