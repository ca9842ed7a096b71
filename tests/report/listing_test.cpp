// The hard-copy listing: result blocks line by line, the vector list, opening and failures.
#include "report/listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "frontend/program_tables.h"
#include "support/cube_result.h"
#include "support/listing_reader.h"
#include "support/program_run.h"
#include "support/screen_checks.h"
#include "tables/matrix_table.h"
#include "tables/test_data.h"

namespace durnix {
namespace {

using test_support::kListingTitle;
using test_support::kVectorTitle;
using test_support::ListingBlock;
using test_support::listingBlocks;
using test_support::listingLines;
using test_support::matrixOf;
using test_support::ProgramRun;
using test_support::resultScreens;
using test_support::ScratchDirectory;
using test_support::wholeRow;
using test_support::writtenLines;

const std::string kAxesGroups =
    "          AXES       ROWS         PRODUCTS        ANGLES WITH THE OTHER AXES";
const std::string kAxesColumns = "Nr    D    N   Direct Reciprocal Dot Delta ";
const std::string kTransformationHeading =
    " === Transformation matrix: input (a,b,c) to conventional cell (a',b',c') ===";
const std::string kCellHeading =
    "             Latt   a       b       c     Alpha   Beta  Gamma    Volume";
const std::string kUnderline = "     " + std::string(58, '=');
const std::string kNoAxes = "       No 2-Fold Axes in Reduced Cell ";

// The lines of the listing file a run left in its directory.
std::vector<std::string> listingOf(const ProgramRun& run) {
  return listingLines(run.directory() / "DURNIX.LIS");
}

std::string fixed(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The parts of a block that do not depend on the result.
void expectFixedLines(const ListingBlock& block) {
  EXPECT_EQ(block.axisHeading[0], kListingTitle);
  EXPECT_EQ(block.axisHeading[1], kAxesGroups);
  EXPECT_EQ(block.axisHeading[2].substr(0, 43), kAxesColumns);
  EXPECT_EQ(block.transformation[0], kTransformationHeading);
  EXPECT_EQ(block.cells[0], kCellHeading);
  EXPECT_EQ(block.cells[1].substr(0, 15), "Input   Cell   ");
  EXPECT_EQ(block.cells[2].substr(0, 15), "Reduced Cell   ");
  EXPECT_EQ(block.cells[3].substr(0, 14), "Conv.   Cell  ");
  EXPECT_EQ(block.vectorList[0], kVectorTitle);
  EXPECT_EQ(block.vectorList[1], kUnderline);
  for (size_t k = 2; k < 14; ++k)
    EXPECT_EQ(block.vectorList[k].size(), 66u) << "vector line " << k - 1;
  EXPECT_EQ(block.vectorList[14].size(), 22u);
}

// A block holds the result of the screen it was written with: the same lines in the order
// of the listing, with the listing's own labels.
void expectBlockOfScreen(const ListingBlock& block, const Screen& screen) {
  expectFixedLines(block);
  const std::string row1 = screen.trimmedRow(1);
  if (row1.rfind("SPECIAL     X", 0) == 0) {
    EXPECT_EQ(block.userMatrix, " X" + row1.substr(13));
  } else {
    EXPECT_EQ(block.userMatrix, "");
  }
  if (row1.rfind("TEST: ", 0) == 0) {
    EXPECT_EQ(block.test, screen.rowText(1).substr(0, 70));
  } else {
    EXPECT_EQ(block.test, "");
  }
  if (screen.rowText(12) == wholeRow(kNoAxes)) {
    EXPECT_TRUE(block.axisRows.empty());
    EXPECT_EQ(block.axisHeading[2], kAxesColumns + " ");
  } else {
    EXPECT_EQ(block.axisHeading[2], screen.trimmedRow(14) + " ");
    EXPECT_EQ((screen.trimmedRow(14).size() - 43) / 4, block.axisRows.size());
    for (size_t i = 0; i < block.axisRows.size(); ++i) {
      EXPECT_EQ(block.axisRows[i], screen.trimmedRow(15 + static_cast<int>(i))) << "axis " << i + 1;
    }
  }
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(wholeRow(block.transformation[static_cast<size_t>(k)]), screen.rowText(7 + k))
        << "matrix row " << k;
  }
  EXPECT_EQ(block.cells[0], screen.trimmedRow(2));
  EXPECT_EQ(block.cells[1], screen.trimmedRow(3));
  EXPECT_EQ(block.cells[2], screen.trimmedRow(4));
  EXPECT_EQ(block.cells[3].size(), 77u);
  EXPECT_EQ(wholeRow(block.cells[3]), "Conv.   Cell  " + screen.rowText(5).substr(14));
  EXPECT_EQ(block.storedMatrix, screen.trimmedRow(6));
}

// A run without a cell loop, lattice P, no test: the block of the cube of edge 10, line by
// line, against the result screen of the same run.
TEST(Listing, BlockOfThePrimitiveCube) {
  ProgramRun run;
  run.key("L");
  run.key(" ");
  ASSERT_EQ(run.run(), 0) << run.errors();
  const std::vector<Screen> screens = resultScreens(run.waits());
  ASSERT_EQ(screens.size(), 1u);
  const Screen& screen = screens[0];
  const std::vector<std::string> lines = listingOf(run);
  ASSERT_EQ(lines.size(), 38u);

  EXPECT_EQ(lines[0], "    ======  Based on 2-Fold Axes of Reduced Lattice  ======");
  EXPECT_EQ(lines[1], kAxesGroups);
  EXPECT_EQ(lines[1].size(), 76u);
  EXPECT_EQ(lines[2],
            "Nr    D    N   Direct Reciprocal Dot Delta    1   2   3   4   5   6   7   8   9 ");
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(lines[static_cast<size_t>(2 + i)], screen.trimmedRow(14 + i)) << "axis " << i;
  }
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[13], kTransformationHeading);
  // The matrix rows are the screen's, trailing blanks of the system name included.
  EXPECT_EQ(lines[14], screen.trimmedRow(8));
  EXPECT_EQ(lines[14].substr(0, 8) + lines[14].substr(23, 17) + lines[14].substr(55),
            "(a')   ("
            ") (a)    (x')   ("
            ")  (x)    metrically");
  EXPECT_EQ(lines[15], screen.rowText(9).substr(0, 78));
  EXPECT_EQ(lines[15].substr(55), ")  (y)    cubic        ");
  EXPECT_EQ(lines[16], screen.trimmedRow(10));
  EXPECT_EQ(lines[16].substr(55), ")  (z)    FOM: 0.00 Deg.");
  EXPECT_EQ(lines[17], kCellHeading);
  EXPECT_EQ(lines[18], "Input   Cell   P  10.000  10.000  10.000  90.00  90.00  90.00    1000.0");
  EXPECT_EQ(lines[19], "Reduced Cell   P  10.000  10.000  10.000  90.00  90.00  90.00    1000.0");
  EXPECT_EQ(lines[20],
            "Conv.   Cell  cP  10.000  10.000  10.000  90.00  90.00  90.00    1000.0      ");
  EXPECT_EQ(lines[21], "") << "no cell loop: an empty line in place of the stored matrix";
  EXPECT_EQ(lines[22], kVectorTitle);
  EXPECT_EQ(lines[23], kUnderline);
  EXPECT_EQ(lines[37], "");

  const std::vector<ListingBlock> blocks = listingBlocks(lines);
  ASSERT_EQ(blocks.size(), 1u);
  expectBlockOfScreen(blocks[0], screen);
}

// The 37 lattice rows of the reduced cube with their lengths, three entries a line.
TEST(Listing, VectorListOfThePrimitiveCube) {
  ProgramRun run;
  run.key("L");
  run.key(" ");
  ASSERT_EQ(run.run(), 0) << run.errors();
  const std::vector<ListingBlock> blocks = listingBlocks(listingOf(run));
  ASSERT_EQ(blocks.size(), 1u);
  const std::vector<std::string>& list = blocks[0].vectorList;

  // Entry n from its line and place: lines 1..12 hold n, n + 13, n + 25; line 13 holds 13.
  auto entry = [&](int n) {
    const int line = n <= 13 ? n : (n <= 25 ? n - 13 : n - 25);
    const size_t place = n <= 13 ? 0 : (n <= 25 ? 1 : 2);
    return list[static_cast<size_t>(line + 1)].substr(22 * place, 22);
  };
  const struct {
    int first, last;
    const char* length;
  } groups[] = {{1, 3, "  10.000"},
                {4, 9, "  14.142"},
                {10, 13, "  17.321"},
                {14, 25, "  22.361"},
                {26, 37, "  24.495"}};
  std::set<std::array<int, 3>> printedRows;
  for (const auto& group : groups) {
    for (int n = group.first; n <= group.last; ++n) {
      SCOPED_TRACE("position " + std::to_string(n));
      const std::string text = entry(n);
      ASSERT_EQ(text.size(), 22u);
      EXPECT_EQ(text.substr(0, 5), fixed("%5.0f", n));
      std::array<int, 3> row{};
      for (size_t k = 0; k < 3; ++k) {
        const std::string index = text.substr(5 + 3 * k, 3);
        EXPECT_TRUE(index[0] == ' ' || index[0] == '-') << index;
        EXPECT_TRUE(index[1] >= '0' && index[1] <= '9') << index;
        EXPECT_EQ(index[2], ' ') << index;
        row[k] = std::stoi(index);
      }
      EXPECT_EQ(text.substr(14), group.length);
      EXPECT_EQ(text.substr(14), fixed("%8.3f", 10 * std::sqrt(row[0] * row[0] + row[1] * row[1] +
                                                               row[2] * row[2])));
      printedRows.insert(row);
    }
  }
  EXPECT_EQ(list[2].substr(0, 5), "    1");
  EXPECT_EQ(list[2].substr(22, 5), "   14");
  EXPECT_EQ(list[2].substr(44, 5), "   26");
  EXPECT_EQ(list[13].substr(0, 5), "   12");
  EXPECT_EQ(list[13].substr(44, 5), "   37");
  EXPECT_EQ(list[14].substr(0, 5), "   13");

  // The entries are the 37 rows of the lattice row list, each once.
  std::set<std::array<int, 3>> tableRows;
  for (int n = 1; n <= 37; ++n) {
    const LatticeRow& row = tableLatticeRows()[static_cast<size_t>(n)];
    tableRows.insert({row[0], row[1], row[2]});
  }
  EXPECT_EQ(printedRows, tableRows);
}

// A result without axes: the three heading lines and at once the empty line.
TEST(Listing, ResultWithoutAxes) {
  ProgramRun run;
  run.key("L");
  run.enterCell({"5", "6", "7", "70", "80", "95"}, "P");
  ASSERT_EQ(run.run(), 0) << run.errors();
  const std::vector<Screen> screens = resultScreens(run.waits());
  ASSERT_EQ(screens.size(), 1u);
  ASSERT_EQ(screens[0].rowText(12), wholeRow(kNoAxes));
  const std::vector<std::string> lines = listingOf(run);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], kListingTitle);
  EXPECT_EQ(lines[1], kAxesGroups);
  EXPECT_EQ(lines[2], kAxesColumns + " ");
  EXPECT_EQ(lines[2].size(), 44u);
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], kTransformationHeading);
  const std::vector<ListingBlock> blocks = listingBlocks(lines);
  ASSERT_EQ(blocks.size(), 1u);
  expectBlockOfScreen(blocks[0], screens[0]);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kNoAxes), 0) << "no message in the listing";
}

// A super-cell loop of limit 2 over a nearly cubic cell: every matrix descends to lower
// symmetries; one block per result, in the order of the screens, with its stored matrix.
TEST(Listing, CellLoopWithDescents) {
  ProgramRun run;
  run.key("L");
  run.key("S");
  run.line("2");
  run.enterCell({"10", "10", "10", "90", "90", "90.5"}, "P");
  run.keys(60, "y");
  run.key("Q");
  ASSERT_EQ(run.run(), 0) << run.errors();
  ASSERT_TRUE(run.terminal.finished());
  EXPECT_EQ(run.terminal.finalScreen().trimmedRow(13),
            std::string(25, ' ') + " End of program Durnix")
      << "the loop ended before the Q key";
  const std::vector<Screen> screens = resultScreens(run.waits());
  const std::vector<ListingBlock> blocks = listingBlocks(listingOf(run));
  ASSERT_EQ(blocks.size(), screens.size());
  EXPECT_GT(blocks.size(), 8u) << "descents give more than one result per matrix";
  int lastPosition = 0;
  std::set<int> positions;
  for (size_t k = 0; k < blocks.size(); ++k) {
    SCOPED_TRACE("result " + std::to_string(k + 1));
    expectBlockOfScreen(blocks[k], screens[k]);
    const std::string& stored = blocks[k].storedMatrix;
    ASSERT_EQ(stored.size(), 75u) << stored;
    EXPECT_EQ(stored.substr(0, 13), "SUPER TRANSF:");
    EXPECT_EQ(stored.substr(65, 9), "   DET = ");
    const int position = std::stoi(stored.substr(13, 2));
    EXPECT_GE(position, lastPosition);
    lastPosition = position;
    positions.insert(position);
  }
  EXPECT_EQ(positions, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// A full test run: every block starts with the test line of its set, sets in order.
TEST(Listing, FullTestRun) {
  ProgramRun run;
  run.key("L");
  run.key("T");
  run.line("0");
  ASSERT_EQ(run.run(), 0) << run.errors();
  const std::vector<ListingBlock> blocks = listingBlocks(listingOf(run));
  ASSERT_GE(blocks.size(), 52u);
  int set = 1;
  for (size_t k = 0; k < blocks.size(); ++k) {
    SCOPED_TRACE("block " + std::to_string(k + 1));
    ASSERT_EQ(blocks[k].lines[0].substr(0, 6), "TEST: ");
    expectFixedLines(blocks[k]);
    EXPECT_EQ(blocks[k].storedMatrix, "");
    // Blocks of one set follow each other; the next set starts a new run of blocks.
    if (blocks[k].test != "TEST: " + paddedTestLabel(testRecord(set))) ++set;
    ASSERT_LE(set, 52);
    EXPECT_EQ(blocks[k].test, "TEST: " + paddedTestLabel(testRecord(set)));
    EXPECT_EQ(blocks[k].test.size(), 70u);
  }
  EXPECT_EQ(set, 52);
  // The last result is still on the screen at the menu.
  expectBlockOfScreen(blocks.back(), run.waits().back());
}

TEST(Listing, LatticeX) {
  ProgramRun run;
  run.key("L");
  run.enterCell({"10", "10", "10", "90", "90", "90"}, "X");
  run.lines({"", "", ""});
  ASSERT_EQ(run.run(), 0) << run.errors();
  const std::vector<Screen> screens = resultScreens(run.waits());
  const std::vector<ListingBlock> blocks = listingBlocks(listingOf(run));
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(blocks[0].lines[0],
            " X = (  1.00  0.00  0.00 /   0.00  1.00  0.00 /   0.00  0.00  1.00 )");
  EXPECT_EQ(blocks[0].lines[0].size(), 68u);
  EXPECT_EQ(blocks[0].lines[1], kListingTitle);
  EXPECT_EQ(blocks[0].cells[1].substr(0, 17), "Input   Cell   X ");
  expectBlockOfScreen(blocks[0], screens[0]);
}

// The listing is opened once: a second L keeps what the file holds; results before the first
// L are not in it.
TEST(Listing, SecondListingOptionKeepsTheFile) {
  ProgramRun run;
  for (const char* k : {" ", "L", " ", "L", " "}) run.key(k);
  ASSERT_EQ(run.run(), 0) << run.errors();
  const std::vector<Screen> screens = resultScreens(run.waits());
  const std::vector<ListingBlock> blocks = listingBlocks(listingOf(run));
  ASSERT_EQ(screens.size(), 3u);
  ASSERT_EQ(blocks.size(), 2u);
  expectBlockOfScreen(blocks[0], screens[1]);
  expectBlockOfScreen(blocks[1], screens[2]);
  EXPECT_EQ(blocks[0].lines, blocks[1].lines);
}

TEST(Listing, NothingWrittenBeforeResults) {
  ProgramRun run;
  run.key(" ");
  run.key("L");
  ASSERT_EQ(run.run(), 0) << run.errors();
  ASSERT_TRUE(std::filesystem::exists(run.directory() / "DURNIX.LIS"));
  EXPECT_EQ(run.read("DURNIX.LIS"), "");
}

// A new program run that chooses L replaces the file of the previous run.
TEST(Listing, NewProgramRunReplacesTheFile) {
  ScratchDirectory directory;
  {
    ProgramRun first(directory.path());
    for (const char* k : {"L", " ", " "}) first.key(k);
    ASSERT_EQ(first.run(), 0) << first.errors();
    ASSERT_EQ(listingBlocks(listingOf(first)).size(), 2u);
  }
  directory.write("cell.dat", "5,6,7,90,90,90,P\n");
  // The data file's cell runs before the menu, then L, then the blank key runs it again.
  ProgramRun second(directory.path());
  second.key("L");
  second.key(" ");
  ASSERT_EQ(second.run("cell.dat"), 0) << second.errors();
  const std::vector<ListingBlock> blocks = listingBlocks(listingOf(second));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].cells[1],
            "Input   Cell   P   5.000   6.000   7.000  90.00  90.00  90.00     210.0");
}

TEST(Listing, QuitNamesTheListing) {
  struct Case {
    std::vector<std::string> input;
    std::string row5;
  } cases[] = {
      {{"L", "Q"}, std::string(20, ' ') + "Hard-Copy Listing on: DURNIX.LIS"},
      {{"Q"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.size());
    ProgramRun run;
    for (const std::string& k : c.input) run.key(k);
    ASSERT_EQ(run.run(), 0) << run.errors();
    ASSERT_TRUE(run.terminal.finished());
    EXPECT_EQ(run.terminal.finalScreen().trimmedRow(5), c.row5);
  }
}

// A listing that cannot be created is fatal error 75, with the file and the system's reason.
TEST(Listing, CannotBeCreated) {
  struct Case {
    const char* what;
    bool missingDirectory;
    const char* message;
  } cases[] = {
      {"the directory does not exist", true,
       "durnix: error 75: cannot create the listing file DURNIX.LIS: No such file or directory\n"},
      {"a directory of that name is in the way", false,
       "durnix: error 75: cannot create the listing file DURNIX.LIS: Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory directory;
    std::filesystem::path where = directory.path();
    if (c.missingDirectory) {
      where /= "missing";
    } else {
      std::filesystem::create_directory(where / "DURNIX.LIS");
    }
    ProgramRun run(where);
    run.key("L");
    run.key(" ");
    EXPECT_EQ(run.run(), kFatalExitStatus);
    EXPECT_EQ(run.errors(), c.message);
    EXPECT_TRUE(resultScreens(run.waits()).empty()) << "the program ends at the L option";
  }
}

// Lines are never broken, however long numbers that do not fit their pictures make them.
TEST(ListingBlock, LongLinesAreNotBroken) {
  test_support::CubeResult session;
  ResultView& view = session.view;
  view.inputCentring = Centring::X;
  view.userMatrix = matrixOf({-1000, -1000, -1000, -1000, -1000, -1000, -1000, -1000, -1000});
  view.result.transform = matrixOf({1, 0, 0, 0, 1, 0, -100, -100, -100});
  const std::vector<std::string> lines =
      writtenLines([&](ListingFile& listing) { writeListingBlock(view, listing); });
  ASSERT_FALSE(lines.empty());
  std::string row = "%-1000 %-1000 %-1000 ";
  EXPECT_EQ(lines[0], " X = (" + row + " / " + row + " / " + row + " )");
  const std::vector<ListingBlock> blocks = listingBlocks(lines);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].transformation[3],
            "(c')   (%-100 %-100 %-100 ) (c)    (z')   ( 0.00 0.00 1.00)  (z)    FOM: 0.00 Deg.");
  EXPECT_GT(blocks[0].transformation[3].size(), 80u);
}

}  // namespace
}  // namespace durnix
