// Shared set-up of the report tests: a loaded state on an in-memory console, whole program
// runs in a temporary directory, and readers for screens and the listing file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_terminal.h"
#include "console/screen.h"
#include "driver/program.h"
#include "driver/startup.h"
#include "state/program_state.h"
#include "tables/matrix_table.h"

namespace durnix::reporttest {

// Rows first..last of a screen, trailing blanks removed, each followed by a newline: compared
// with a raw literal that looks like the screen.
inline std::string screenRows(const Screen& screen, int first, int last) {
  std::string text;
  for (int r = first; r <= last; ++r) text += screen.trimmedRow(r) + "\n";
  return text;
}

// The text padded with blanks to a whole row, for comparisons that include trailing blanks.
inline std::string wholeRow(const std::string& text) {
  return text.size() >= Screen::kColumns ? text
                                         : text + std::string(Screen::kColumns - text.size(), ' ');
}

// The colours of columns first..last of a row, as a string of numbers for readable failures.
inline std::string coloursOf(const Screen& screen, int row, int first, int last) {
  std::string colours;
  for (int c = first; c <= last; ++c) {
    if (c > first) colours += ' ';
    colours += std::to_string(screen.cell(row, c).colour);
  }
  return colours;
}

// The expected colours for columns first..last, all the same colour.
inline std::string sameColour(int colour, int first, int last) {
  std::string colours;
  for (int c = first; c <= last; ++c) {
    if (c > first) colours += ' ';
    colours += std::to_string(colour);
  }
  return colours;
}

inline CellParameters cellOf(float a, float b, float c, float alpha, float beta, float gamma) {
  return CellParameters{a, b, c, alpha, beta, gamma};
}

inline Matrix3 matrixOf(std::initializer_list<float> rowByRow) {
  Matrix3 m;
  size_t k = 0;
  for (float value : rowByRow) m.element[k++] = value;
  return m;
}

// The state as the run loop has it after start-up, on a cleared screen, holding the result
// of the primitive cubic cell of edge 10: identity matrices, no axes, no cell loop.
struct ReportSession {
  ReportSession() {
    startUp(state, console, "");
    loadTables(state, console);
    lookUpLatticeSymbol(state);
    console.clear();
    console.setColour(7);
    const CellParameters cube = cellOf(10, 10, 10, 90, 90, 90);
    state.inputLatticeLetter = "P";
    state.inputCell = state.reducedCell = state.workCell = cube;
    state.inputVolume = state.reducedVolume = state.conventionalVolume = 1000;
    state.reducedLatticeLetter = "P";
    state.systemLetter = "c";
    state.latticeText = "P";
    state.testVerdict = "      ";
    state.cellTransform = state.transformInverse = TransformMatrix::identity();
    state.symmetryVerdict = "metrically";
    state.systemName = "cubic        ";
    state.figureOfMerit = 0;
    state.activeCriterion = 1;
    state.axisCount = 0;
  }

  // Axis i of the list from its direct and reciprocal rows, length, index product,
  // deviation, partner count and angles to the axes 1..n.
  void setAxis(int i, std::array<float, 3> direct, std::array<float, 3> reciprocal, float length,
               float product, float delta, float partners, std::vector<float> angles) {
    TwoFoldAxis& axis = state.axisList[static_cast<size_t>(i)];
    for (int k = 0; k < 3; ++k) {
      axis[1 + k] = direct[static_cast<size_t>(k)];
      axis[10 + k] = reciprocal[static_cast<size_t>(k)];
    }
    axis[7] = delta;
    axis[8] = length;
    axis[9] = product;
    axis[13] = partners;
    for (size_t j = 0; j < angles.size(); ++j) axis[14 + static_cast<int>(j)] = angles[j];
  }

  // The three axes of the orthorhombic cell a = 5, b = 6, c = 7 at right angles.
  void setOrthorhombicAxes() {
    setAxis(1, {1, 0, 0}, {1, 0, 0}, 5, 1, 0, 2, {0, 90, 90});
    setAxis(2, {0, 1, 0}, {0, 1, 0}, 6, 1, 0, 2, {90, 0, 90});
    setAxis(3, {0, 0, 1}, {0, 0, 1}, 7, 1, 0, 2, {90, 90, 0});
    state.axisCount = 3;
    state.axesFound = 3;
  }

  const Screen& screen() const { return console.screen(); }

  MemoryTerminal terminal;
  Console console{terminal};
  std::unique_ptr<ProgramState> holder = std::make_unique<ProgramState>();
  ProgramState& state = *holder;
};

// A fresh directory for one test, removed afterwards.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "durnix_report_";
    if (info != nullptr) name += std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() /
            (name + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  static int& counter() {
    static int count = 0;
    return count;
  }
  std::filesystem::path path_;
};

// One whole program run in process: the keys and lines in the order the program asks for
// them; the run ends when they are used up.
struct ProgramRun {
  ProgramRun(const std::vector<std::string>& input, const std::filesystem::path& directory,
             const std::string& commandLine = "") {
    for (const std::string& item : input) terminal.queueKey(item);
    status = runProgram(commandLine, terminal, directory, errors);
  }

  MemoryTerminal terminal;
  std::ostringstream errors;
  int status = -1;
};

// The result screens among the screens at the waits for input, in order: a result stays on
// the screen over its own prompt and the cell-loop prompt, so consecutive waits that differ
// only on row 24 (the prompt row) are one result.
inline std::vector<Screen> resultScreens(const MemoryTerminal& terminal) {
  std::vector<Screen> results;
  std::string previous;
  for (const Screen& screen : terminal.waits()) {
    const std::string rows = screenRows(screen, 1, 23);
    const bool repeated = rows == previous;
    previous = rows;
    if (screen.rowText(7).rfind(" === Transformation matrix", 0) != 0 || repeated) continue;
    results.push_back(screen);
  }
  return results;
}

// The keys and lines of the D option for a cell and a lattice symbol.
inline std::vector<std::string> enterCell(const std::vector<std::string>& parameters,
                                          const std::string& symbol) {
  std::vector<std::string> input{"D"};
  input.insert(input.end(), parameters.begin(), parameters.end());
  input.push_back(symbol);
  return input;
}

inline std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline std::string fileContents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// The lines of a listing file. Every line must end with CR LF; a line feed or carriage
// return anywhere else is reported.
inline std::vector<std::string> listingLines(const std::filesystem::path& path) {
  const std::string contents = fileContents(path);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size()) {
    const size_t end = contents.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the listing ends without CR LF: \"" << contents.substr(start) << "\"";
      break;
    }
    std::string line = contents.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) {
      ADD_FAILURE() << "a lone CR or LF inside line " << lines.size() + 1 << ": " << line;
    }
    lines.push_back(std::move(line));
    start = end + 2;
  }
  return lines;
}

// The lines that `writeTo` writes to a listing file of its own.
template <typename Writer>
std::vector<std::string> writtenLines(Writer writeTo) {
  TemporaryDirectory directory;
  const std::filesystem::path path = directory.path() / "written.lis";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    ADD_FAILURE() << "cannot create " << path;
    return {};
  }
  {
    ListingFile listing(file, "written.lis");
    writeTo(listing);
  }
  return listingLines(path);
}

// One result block of the listing, cut into its parts.
struct ListingBlock {
  std::vector<std::string> lines;  // all lines of the block
  std::string userMatrix;          // " X = (" line, or empty
  std::string test;                // "TEST: " line, or empty
  std::vector<std::string> axisHeading, axisRows;
  std::vector<std::string> transformation;  // heading and three rows
  std::vector<std::string> cells;           // heading and three cell lines
  std::string storedMatrix;                 // stored-matrix line or empty
  std::vector<std::string> vectorList;      // title, underline and 13 lines
};

constexpr const char* kListingTitle = "    ======  Based on 2-Fold Axes of Reduced Lattice  ======";
constexpr const char* kVectorTitle =
    "     Short Reduced Cell Vector List Sorted on Length (Angstrom)";

// Cuts the listing into result blocks: optional user-matrix and test lines, the three axes
// heading lines, the axis rows up to an empty line, the transformation block, the cells, the
// stored-matrix line, the vector list and an empty line.
inline std::vector<ListingBlock> listingBlocks(const std::vector<std::string>& lines) {
  std::vector<ListingBlock> blocks;
  size_t k = 0;
  auto take = [&](ListingBlock& block) -> const std::string& {
    block.lines.push_back(k < lines.size() ? lines[k] : std::string());
    ++k;
    return block.lines.back();
  };
  while (k < lines.size()) {
    ListingBlock block;
    const size_t first = k;
    if (lines[k].rfind(" X = (", 0) == 0) block.userMatrix = take(block);
    if (k < lines.size() && lines[k].rfind("TEST: ", 0) == 0) block.test = take(block);
    if (k >= lines.size() || lines[k] != kListingTitle) {
      ADD_FAILURE() << "line " << k + 1 << " should start the axes table: \""
                    << (k < lines.size() ? lines[k] : "") << "\"";
      return blocks;
    }
    for (int i = 0; i < 3; ++i) block.axisHeading.push_back(take(block));
    while (k < lines.size() && !lines[k].empty()) block.axisRows.push_back(take(block));
    EXPECT_EQ(take(block), "") << "the empty line after the axis rows, line " << k;
    for (int i = 0; i < 4; ++i) block.transformation.push_back(take(block));
    for (int i = 0; i < 4; ++i) block.cells.push_back(take(block));
    block.storedMatrix = take(block);
    for (int i = 0; i < 15; ++i) block.vectorList.push_back(take(block));
    EXPECT_EQ(take(block), "") << "the empty line that ends the block starting at line "
                               << first + 1;
    blocks.push_back(std::move(block));
  }
  return blocks;
}

}  // namespace durnix::reporttest
