// The built-in test sets and the reader that loads one of them.
#include "tables/test_data.h"

#include <gtest/gtest.h>

#include <string>

#include "console/memory_terminal.h"
#include "tables/matrix_table.h"

namespace durnix {
namespace {

bool sameCell(const CellParameters& x, const CellParameters& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.alpha == y.alpha && x.beta == y.beta &&
         x.gamma == y.gamma;
}

class TestSets : public testing::Test {
 protected:
  void SetUp() override {
    loadTables(state_, console_);
    state_.testCount = kTestCount;
  }

  // Loads one test set outside a full test run.
  void load(int number) {
    state_.testsRemaining = 0;
    state_.testNumber = static_cast<int16_t>(number);
    readTestSet(state_);
  }

  MemoryTerminal terminal_;
  Console console_{terminal_};
  ProgramState state_;
};

TEST_F(TestSets, ReadsOneSetIntoTheWorkCellAndTheExpectations) {
  state_.inputCell = CellParameters{1, 2, 3, 90, 90, 90};
  state_.latticeText = "F";
  load(6);
  EXPECT_EQ(state_.testNumber, 6);
  EXPECT_EQ(state_.testLabel.substr(0, 4), "6 - ");
  EXPECT_TRUE(sameCell(state_.workCell, CellParameters{11.432f, 6.603f, 10.259f, 90, 111.88f, 90}));
  EXPECT_EQ(state_.latticeIndex, 7);
  EXPECT_TRUE(
      sameCell(state_.expectedCell, CellParameters{6.601f, 6.603f, 28.560f, 90, 89.93f, 120.01f}));
  EXPECT_EQ(state_.expectedSystemLetter, "h");
  EXPECT_EQ(state_.expectedLatticeIndex, 3);
  EXPECT_EQ(state_.expectedLatticeLetter, "R");
  // The set goes to the work cell only; the input cell and the symbol text stay.
  EXPECT_TRUE(sameCell(state_.inputCell, CellParameters{1, 2, 3, 90, 90, 90}));
  EXPECT_EQ(state_.latticeText, "F");
}

TEST_F(TestSets, LabelsStartWithTheirNumberAndArePaddedTo64) {
  for (int n = 1; n <= kTestCount; ++n) {
    load(n);
    SCOPED_TRACE("test " + std::to_string(n));
    EXPECT_EQ(state_.testLabel.size(), 64u);
    EXPECT_EQ(state_.testLabel.rfind(std::to_string(n) + " - ", 0), 0u) << state_.testLabel;
    const std::string label = testRecord(n).label;
    EXPECT_EQ(state_.testLabel.substr(label.size()), std::string(64 - label.size(), ' '));
  }
}

TEST_F(TestSets, ExpectedLetterFollowsTheExpectedIndex) {
  const std::string letters = "PIRFABCX";
  const std::string systems = "amothc";
  for (int n = 1; n <= kTestCount; ++n) {
    load(n);
    SCOPED_TRACE("test " + std::to_string(n));
    ASSERT_GE(state_.expectedLatticeIndex, 1);
    ASSERT_LE(state_.expectedLatticeIndex, 8);
    EXPECT_EQ(state_.expectedLatticeLetter,
              std::string(1, letters[static_cast<size_t>(state_.expectedLatticeIndex - 1)]));
    EXPECT_GE(state_.latticeIndex, 1);
    EXPECT_LE(state_.latticeIndex, 7) << "no test uses the user matrix";
    ASSERT_EQ(state_.expectedSystemLetter.size(), 1u);
    EXPECT_NE(systems.find(state_.expectedSystemLetter), std::string::npos);
  }
}

TEST_F(TestSets, Tests48And50HoldTheSameCaseAndCitation) {
  load(48);
  const CellParameters cell48 = state_.workCell, expected48 = state_.expectedCell;
  const int16_t lattice48 = state_.latticeIndex;
  const std::string system48 = state_.expectedSystemLetter, letter48 = state_.expectedLatticeLetter;
  const std::string label48 = state_.testLabel;
  load(50);
  EXPECT_TRUE(sameCell(state_.workCell, cell48));
  EXPECT_TRUE(sameCell(state_.expectedCell, expected48));
  EXPECT_EQ(state_.latticeIndex, lattice48);
  EXPECT_EQ(state_.expectedSystemLetter, system48);
  EXPECT_EQ(state_.expectedLatticeLetter, letter48);
  EXPECT_EQ(label48.substr(0, 3), "48 ");
  EXPECT_EQ(state_.testLabel.substr(0, 3), "50 ");
  EXPECT_EQ(state_.testLabel.substr(2), label48.substr(2)) << "the same citation";
}

TEST_F(TestSets, SomeSetsExpectTheirInputCellBack) {
  // R on hexagonal axes, tetragonal I and a reduced triclinic cell are already conventional.
  struct Case {
    int test;
    int lattice;
  } cases[] = {{8, 3}, {25, 2}, {22, 1}};
  for (const Case& c : cases) {
    load(c.test);
    SCOPED_TRACE("test " + std::to_string(c.test));
    EXPECT_TRUE(sameCell(state_.workCell, state_.expectedCell));
    EXPECT_EQ(state_.latticeIndex, c.lattice);
    EXPECT_EQ(state_.expectedLatticeIndex, c.lattice);
  }
}

TEST_F(TestSets, AFullRunTakesTheSetsInOrderWhateverTheTestNumberWas) {
  for (int before : {0, 7, 52}) {
    SCOPED_TRACE("testNumber before the run " + std::to_string(before));
    state_.testNumber = static_cast<int16_t>(before);
    for (int16_t remaining = kTestCount; remaining > 0; --remaining) {
      state_.testsRemaining = remaining;
      readTestSet(state_);
      const int expected = kTestCount - remaining + 1;
      ASSERT_EQ(state_.testNumber, expected);
      EXPECT_EQ(state_.testLabel, paddedTestLabel(testRecord(expected)));
    }
  }
}

}  // namespace
}  // namespace durnix
