// Start-up: the opening screen, the defaults and the command-line data file.
#include "driver/startup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_terminal.h"
#include "driver/program.h"
#include "frontend/program_tables.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/screen_checks.h"
#include "support/started_program.h"

namespace durnix {
namespace {

using test_support::hasText;
using test_support::kMenuLine;
using test_support::ProgramRun;
using test_support::ScratchDirectory;
using test_support::showsMenu;
using test_support::startProgram;

// Defined ahead of kOpeningRows because that vector copies it while the file's globals are
// initialised, and they are initialised in order of definition.
const std::string kEquals(71, '=');

// The opening screen as the first menu cycle shows it, row for row, trailing blanks removed.
const std::vector<std::string> kOpeningRows = {
    kEquals,
    " P R O G R A M    D u r n i x =================  (VERSION 30-oct-1990 )",
    kEquals,
    "",
    "",
    "       DETERMINATION OF METRICAL SYMMETRY FROM LATTICE PARAMETERS",
    "",
    "        Algorithm: Y. Durnix, J. Appl. Cryst. (1982), 15, 255-259.",
    "",
    "",
    "",
    "                          Default Criteria",
    "                          ================",
    "",
    "                   2-Axis Criterium  : 1.00 Degree",
    "",
    "                   Experimental Error: 0.10 Degree",
    "",
    "",
    "Select D-option to Enter Lattice Parameters (or a blank to use current defaults)",
    "",
    "                        One-Character OPTIONS",
    "                        =====================",
    "H = Help, C = Crit, D = Data, L = List, S = Super, T = Test, U = sUb, Q = Quit",
    "",
};

// Each row gets its own line end, the last one too, which is the form Screen::text() returns: the
// 25 rows give 25 line ends, and the blank screen at the end of this file is 25 line ends and
// nothing else.
std::string joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

TEST(OpeningScreen, ShowsBannerCriteriaAndInstructionUnderTheMenuLine) {
  ProgramRun run;
  EXPECT_EQ(run.run(), 0);
  // No key is queued, so the run ends with status 0 at the menu's first wait. The count is
  // asserted, not just expected, because front() on an empty list of waits would be undefined.
  ASSERT_EQ(run.waitCount(), 1u) << "without a data file the menu waits for a key";
  const Screen& screen = run.waits().front();
  EXPECT_EQ(screen.text(), joined(kOpeningRows));

  // Rows and columns count from 1 but the string from 0, hence column - 1. Blank cells are
  // skipped, so the colour is checked only where a character shows.
  for (int row = 1; row <= 13; ++row) {
    const std::string text = screen.rowText(row);
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (text[static_cast<size_t>(column - 1)] == ' ') continue;
      EXPECT_EQ(screen.cell(row, column).colour, 14) << "row " << row << " column " << column;
    }
  }
  // Row 15 is checked from column 20, after its 19 leading blanks, while the text for row 17
  // starts at column 1 and includes them.
  EXPECT_TRUE(hasText(screen, 15, 20, "2-Axis Criterium  : 1.00 Degree", 2));
  EXPECT_TRUE(hasText(screen, 17, 1, "                   Experimental Error: 0.10 Degree", 2));
  // Index 19 is screen row 20. The length is asserted first, so an edit that changes the width of
  // the text stops the test here, before the colour checks.
  const std::string instruction = kOpeningRows[19];
  ASSERT_EQ(instruction.size(), 80u);
  EXPECT_TRUE(hasText(screen, 20, 1, instruction, 4));
  EXPECT_TRUE(hasText(screen, 22, 25, "One-Character OPTIONS", 14));
  EXPECT_TRUE(hasText(screen, 23, 25, "=====================", 14));
  ASSERT_EQ(kMenuLine.size(), 79u);
  EXPECT_TRUE(hasText(screen, 24, 1, kMenuLine, 4));
}

// Calls startUp and loadTables directly instead of running the program, so the screen can be
// examined before a menu cycle draws over row 24.
TEST(OpeningScreen, LoadingDataShowsBlinkingRedUntilTheMenuLineCoversIt) {
  MemoryTerminal terminal;
  Console console(terminal);
  auto state = std::make_unique<ProgramState>();
  console.clear();
  startUp(*state, console, "");
  loadTables(*state, console);
  const Screen& screen = console.screen();
  // Stops at row 23 because row 24 of kOpeningRows is the menu line, which has not been drawn at
  // this point.
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(screen.trimmedRow(row), kOpeningRows[static_cast<size_t>(row - 1)]) << "row " << row;
  }
  EXPECT_EQ(screen.trimmedRow(24), "LOADING DATA");
  EXPECT_TRUE(hasText(screen, 24, 1, "LOADING DATA", 20));
  EXPECT_TRUE(terminal.waits().empty()) << "start-up asks for nothing";
}

// A state whose every start-up field holds a value start-up must replace.
std::unique_ptr<ProgramState> scrambledState() {
  // Each value differs from the one start-up sets without a data file, so a default that is
  // forgotten shows up as a failure. For example testCount is 3 here and must become 52, and
  // hardCopy must go from 1 to -1.
  auto state = std::make_unique<ProgramState>();
  state->inputCell = CellParameters{1, 2, 3, 4, 5, 6};
  state->latticeText = "F";
  state->fileRunPending = 1;
  state->testCount = 3;
  // Filling every element with 7 makes the matrix differ from the identity both on and off the
  // diagonal.
  state->userMatrix.element.fill(7);
  state->debugMode = 1;
  state->testNumber = 9;
  state->testsRemaining = 9;
  state->axisCriterion = 4;
  state->experimentalError = 0.7f;
  state->loop = CellLoop::sub;
  state->loopIndex = 90;
  state->determinantLimit = 4;
  state->testPassCount = 12;
  state->hardCopy = 1;
  // Unlike the fields above, this one is left alone by startUp: the 5 must still be there
  // afterwards. It changes only once the tables are loaded and the symbol is looked up.
  state->latticeIndex = 5;
  return state;
}

// Every default apart from the two that a data file may replace.
void expectLaterDefaults(const ProgramState& state) {
  EXPECT_EQ(state.testCount, 52);
  EXPECT_EQ(state.userMatrix, TransformMatrix::identity());
  EXPECT_EQ(state.debugMode, 0);
  EXPECT_EQ(state.testNumber, 0);
  EXPECT_EQ(state.testsRemaining, 0);
  // The comparisons are exact and therefore use float literals. For the error below, the double
  // 0.1 would not equal the float nearest to 0.1.
  EXPECT_EQ(state.axisCriterion, 1.0f);
  EXPECT_EQ(state.experimentalError, 0.1f);
  EXPECT_EQ(state.loop, CellLoop::super);
  EXPECT_EQ(state.loopIndex, 16);
  // This is computed by a method, not read from a field: with the super loop at index 16 it must
  // give one cell.
  EXPECT_EQ(state.loopCellCount(), 1);
  EXPECT_EQ(state.determinantLimit, 1);
  EXPECT_EQ(state.testPassCount, 0);
  EXPECT_EQ(state.hardCopy, -1);
}

// Compares field by field, so that a failure names the parameter at fault. The match is exact,
// which works because the expected values are floats rounded from the same decimals.
void expectCell(const CellParameters& cell, const CellParameters& expected) {
  EXPECT_EQ(cell.a, expected.a);
  EXPECT_EQ(cell.b, expected.b);
  EXPECT_EQ(cell.c, expected.c);
  EXPECT_EQ(cell.alpha, expected.alpha);
  EXPECT_EQ(cell.beta, expected.beta);
  EXPECT_EQ(cell.gamma, expected.gamma);
}

TEST(StartUp, WithoutADataFileSetsEveryDefault) {
  MemoryTerminal terminal;
  Console console(terminal);
  auto state = scrambledState();
  // An empty command line means that no data file is named. Only startUp is called, without the
  // tables, which is why latticeIndex can be checked as untouched below.
  startUp(*state, console, "");
  expectCell(state->inputCell, CellParameters{10, 10, 10, 90, 90, 90});
  EXPECT_EQ(state->latticeText, "P");
  EXPECT_EQ(state->fileRunPending, 0);
  expectLaterDefaults(*state);
  EXPECT_EQ(state->latticeIndex, 5) << "the run loop looks the symbol up after the tables";
}

TEST(StartUp, DataFileCellIsKeptAndTheOtherDefaultsStillSet) {
  ScratchDirectory directory;
  // Not validated here: 200 A is beyond the limit of the D option.
  directory.write("cell.dat", "200,5.5,6.25,70,80,100,\"c\"\n");
  MemoryTerminal terminal;
  // The console is given the scratch directory, so the bare name cell.dat is found there and not
  // in the directory the tests run from.
  Console console(terminal, directory.path());
  auto state = scrambledState();
  startProgram(*state, console, "cell.dat");
  expectCell(state->inputCell, CellParameters{200, 5.5f, 6.25f, 70, 80, 100});
  // The text keeps the case it has in the file, while the lookup accepts either case: "c" here and
  // "C" in DataFileFormats both end as index 7.
  EXPECT_EQ(state->latticeText, "c");
  EXPECT_EQ(state->fileRunPending, 1);
  expectLaterDefaults(*state);
  EXPECT_EQ(state->latticeIndex, 7);
}

TEST(StartUp, DataFileFormats) {
  struct Case {
    const char* contents;
    CellParameters cell;
    const char* symbol;
    int latticeIndex;
  };
  // Commas, blanks and line ends all separate fields, and quotes round the symbol are optional.
  // Whatever follows the seventh field is ignored, such as the 1,2,3 of the fourth case. A number
  // is read as far as it goes, so "5x" is 5 and "abc" is 0. The unknown symbol Q keeps its text
  // but gets index 1, the same as P.
  const Case cases[] = {
      {"10.1,11.2,12.3,90.0,91.2,99.0,\"C\"", {10.1f, 11.2f, 12.3f, 90, 91.2f, 99}, "C", 7},
      {"5 5 5 60 60 60\n\"P\"\n", {5, 5, 5, 60, 60, 60}, "P", 1},
      {"5 5 5\r\n60\r\n60 60\r\nX\r\n", {5, 5, 5, 60, 60, 60}, "X", 8},
      {"  5 , 5 ,5,60,60,60, \"i\" ,1,2,3", {5, 5, 5, 60, 60, 60}, "i", 2},
      {"5,5,5,60,60,60,\"Q\"", {5, 5, 5, 60, 60, 60}, "Q", 1},
      {"5x,abc,5,60,60,60,R", {5, 0, 5, 60, 60, 60}, "R", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    // A new directory for each case, so no file is left over from the case before.
    ScratchDirectory directory;
    directory.write("cell.dat", c.contents);
    test_support::StartedProgram program("cell.dat", directory.path());
    expectCell(program.state.inputCell, c.cell);
    EXPECT_EQ(program.state.latticeText, c.symbol);
    EXPECT_EQ(program.state.latticeIndex, c.latticeIndex);
  }
}

// Rows 3 to 5 of the result for the cell 5, 5, 5, 60, 60, 60 entered as P: cubic F, edge 7.071.
constexpr const char* kInputCellP =
    "Input   Cell   P   5.000   5.000   5.000  60.00  60.00  60.00      88.4";
// Three edges of 5 at 60 degrees span the primitive cell of a face-centred cube with edge 5 *
// sqrt(2) = 7.071. Its volume of 353.6 is four times the 88.4 of the input cell, one primitive
// cell for each of the four lattice points.
constexpr const char* kCubicF =
    "Convent Cell  cF   7.071   7.071   7.071  90.00  90.00  90.00     353.6";

TEST(CommandLineFile, RunsAtOnceWithoutAKey) {
  ProgramRun run;
  run.write("cell.dat", "5,5,5,60,60,60,\"P\"\n");
  // Queued before the run starts. If the first cycle asked for a key it would take this Q, and the
  // first recorded screen would be the opening screen instead of a result.
  run.key("Q");
  EXPECT_EQ(run.run("cell.dat"), 0);
  // The first wait is the second menu cycle: the result is already on the screen above it.
  ASSERT_EQ(run.waitCount(), 1u);
  const Screen& first = run.waits().front();
  EXPECT_EQ(first.trimmedRow(3), kInputCellP);
  EXPECT_EQ(first.trimmedRow(5), kCubicF);
  EXPECT_TRUE(showsMenu(first));
  EXPECT_EQ(run.terminal.pendingInput(), 0u) << "the Q key is taken by the second cycle";
  EXPECT_EQ(run.errors(), "");
}

TEST(CommandLineFile, SymbolChoosesTheCentring) {
  struct Case {
    const char* name;  // the command line, blanks included
    const char* contents;
    const char* row1;
    const char* row3;
    const char* reducedVolume;  // columns 62 to 71 of row 4
  };
  // A C-centred cell holds two lattice points, so the reduced volume is half of the input: 88.4 /
  // 2 = 44.2. Q is treated as P and shown as P. X goes through a matrix that row 1 prints, here
  // the identity, so the volume stays 88.4. Blanks before the file name are ignored.
  const Case cases[] = {
      {"cell.dat", "5,5,5,60,60,60,\"c\"", "", "Input   Cell   C   5.000", "      44.2"},
      {"cell.dat", "5,5,5,60,60,60,\"Q\"", "", "Input   Cell   P   5.000", "      88.4"},
      {"cell.dat", "5,5,5,60,60,60,\"X\"",
       "SPECIAL     X = (  1.00  0.00  0.00 /   0.00  1.00  0.00 /   0.00  0.00  1.00 )",
       "Input   Cell   X   5.000", "      88.4"},
      {"   cell.dat", "5,5,5,60,60,60,\"P\"", "", "Input   Cell   P   5.000", "      88.4"},
      {"cell.dat", "5 5 5 60 60 60\nP\n", "", "Input   Cell   P   5.000", "      88.4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.name + "\" holding " + c.contents);
    ProgramRun run;
    // The file is always written as cell.dat; c.name is only what the command line says.
    run.write("cell.dat", c.contents);
    EXPECT_EQ(run.run(c.name), 0);
    ASSERT_EQ(run.waitCount(), 1u);
    const Screen& screen = run.waits().front();
    EXPECT_EQ(screen.trimmedRow(1), c.row1);
    EXPECT_EQ(screen.rowText(3).substr(0, 24), c.row3);
    // substr counts from 0, so 61 is column 62. The expected texts are padded to the full ten
    // columns, which also checks that the number is right-aligned.
    EXPECT_EQ(screen.rowText(4).substr(61, 10), c.reducedVolume);
    // Only the symbol C stands between two blanks in row3, since the C of "Cell" is followed by a
    // letter. The C case is left out because its lattice is a different one.
    if (std::string(c.row3).find(" C ") == std::string::npos) {
      // P, an unknown symbol and X through the identity all give the cubic F cell.
      EXPECT_EQ(screen.trimmedRow(5), kCubicF);
    }
  }
}

TEST(CommandLineFile, ImpossibleCellIsCaughtByTheRunLoop) {
  ProgramRun run;
  // With three angles of 120 degrees the squared volume has the factor 1 - 3 * 0.25 + 2 * (-0.125)
  // = 0: the axes lie in one plane. This borderline cell must be refused like one whose factor is
  // negative.
  run.write("cell.dat", "5,5,5,120,120,120,\"P\"\n");
  // Any character dismisses the message, and z is not one of the menu options. The run then waits
  // twice, once at the message and once at the menu, where no key is left and it ends.
  run.key("z");
  EXPECT_EQ(run.run("cell.dat"), 0);
  ASSERT_EQ(run.waitCount(), 2u);
  const Screen& first = run.waits().front();
  EXPECT_TRUE(hasText(first, 24, 1, "IMPOSSIBLE CELL ! (VOLUME IMAGINARY)", 20));
  EXPECT_TRUE(hasText(first, 24, 40, "Type any character to continue:", 4));
  EXPECT_TRUE(showsMenu(run.waitScreen(1)));
}

// Fatal error 53 (cannot be opened), 57 (cannot be read) or 62 (ends before its seventh
// field), reported before the opening screen: nothing shown, no input read.
TEST(CommandLineFile, UnreadableFileIsFatalBeforeTheBanner) {
  struct Case {
    const char* what;
    const char* name;
    const char* contents;  // nullptr: no file; "/": a directory of that name
    const char* error;     // the line on standard error
  };
  // A comma after the sixth field does not create an empty seventh one, so that file fails like
  // the one without the comma. Only the missing file carries the system's own reason in its
  // message.
  const Case cases[] = {
      {"missing file", "missing.dat", nullptr,
       "durnix: error 53: cannot open the data file missing.dat: No such file or directory\n"},
      {"directory", "folder.dat", "/", "durnix: error 57: cannot read the data file folder.dat\n"},
      {"empty file", "empty.dat", "",
       "durnix: error 62: the data file empty.dat ends before its seventh field\n"},
      {"six fields", "six.dat", "5,5,5,60,60,60",
       "durnix: error 62: the data file six.dat ends before its seventh field\n"},
      {"six fields and a comma", "comma.dat", "5,5,5,60,60,60,\n",
       "durnix: error 62: the data file comma.dat ends before its seventh field\n"},
      {"five fields", "five.dat", "5 5 5 60 60\n",
       "durnix: error 62: the data file five.dat ends before its seventh field\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run;
    // The null check must come first, because building a std::string from a null pointer is
    // undefined. An empty text is not null: it falls to the branch below and creates an empty
    // file.
    if (c.contents != nullptr && std::string(c.contents) == "/") {
      std::filesystem::create_directory(run.directory() / c.name);
    } else if (c.contents != nullptr) {
      run.write(c.name, c.contents);
    }
    // These two keys are there to be left alone: both must still be pending after the run, which
    // shows that the fatal path read no input.
    run.key(" ");
    run.key("Q");
    EXPECT_EQ(run.run(c.name), kFatalExitStatus);
    EXPECT_EQ(run.errors(), c.error);
    EXPECT_TRUE(run.waits().empty());
    EXPECT_EQ(run.terminal.pendingInput(), 2u);
    // The terminal has to be closed properly on the fatal path as well, not only after a normal
    // quit.
    EXPECT_TRUE(run.terminal.finished());
    EXPECT_EQ(run.terminal.finalScreen().text(), std::string(25, '\n')) << "nothing shown";
  }
}

}  // namespace
}  // namespace durnix
