// The built-in test sets: their records and the conversion of their numbers. How the console
// program loads them into its state is tested with the console program
// (tests/driver/core_screens_test.cpp).
#include "tables/test_data.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace durnix {
namespace {

// Compares with exact float equality and no tolerance, so a conversion that is one unit off in the
// last place fails the tests that call this.
bool sameCell(const CellParameters& x, const CellParameters& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.alpha == y.alpha && x.beta == y.beta &&
         x.gamma == y.gamma;
}

TEST(TestRecords, RecordSixHoldsItsCellAndExpectations) {
  // The cells expected below are written as float literals, which the language rounds straight
  // from the decimal, so they are a reference independent of cellFromText.
  const TestDataSet& record = testRecord(6);
  EXPECT_EQ(std::string(record.label).substr(0, 4), "6 - ");
  EXPECT_TRUE(sameCell(cellFromText(record.cell),
                       CellParameters{11.432f, 6.603f, 10.259f, 90, 111.88f, 90}));
  EXPECT_EQ(record.latticeIndex, 7);
  EXPECT_TRUE(sameCell(cellFromText(record.expected),
                       CellParameters{6.601f, 6.603f, 28.560f, 90, 89.93f, 120.01f}));
  EXPECT_EQ(std::string(record.systemLetter), "h");
  // Index 3 is the one set 8 carries below for R on hexagonal axes, which fits the expected cell
  // here: a and b nearly equal and gamma close to 120.
  EXPECT_EQ(record.expectedLatticeIndex, 3);
}

// Near 60 neighbouring floats lie about 0.0000038 apart, so "60.000001" has to come out as exactly
// 60. The row of zeros has to equal a default cell, which the end marker test relies on as well.
TEST(TestRecords, CellTextsConvertStraightToSinglePrecision) {
  struct Case {
    std::array<const char*, 6> text;
    CellParameters cell;
  } cases[] = {
      {{"11.432", "6.603", "10.259", "90", "111.88", "90"},
       {11.432f, 6.603f, 10.259f, 90, 111.88f, 90}},
      // 0.1 is the float nearest 0.1, not a double rounded twice.
      {{"0.1", "1e1", "-2.5", "0", "179.99", "60.000001"},
       {0.1f, 10, -2.5f, 0, 179.99f, 60.000001f}},
      {{"0", "0", "0", "0", "0", "0"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text[0]);
    EXPECT_TRUE(sameCell(cellFromText(c.text), c.cell));
  }
}

TEST(TestRecords, LabelsStartWithTheirNumberAndFitThePaddedWidth) {
  for (int n = 1; n <= kTestCount; ++n) {
    SCOPED_TRACE("test " + std::to_string(n));
    const std::string label = testRecord(n).label;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The " - " after the number keeps "1" from matching a label that starts with "10".
    EXPECT_EQ(label.rfind(std::to_string(n) + " - ", 0), 0u) << label;
    EXPECT_LE(label.size(), 64u);
  }
}

TEST(TestRecords, IndicesAndLettersAreThoseOfTheLattices) {
  const std::string systems = "amothc";
  for (int n = 1; n <= kTestCount; ++n) {
    SCOPED_TRACE("test " + std::to_string(n));
    const TestDataSet& record = testRecord(n);
    EXPECT_GE(record.expectedLatticeIndex, 1);
    EXPECT_LE(record.expectedLatticeIndex, 7) << "a conventional cell is never X";
    EXPECT_GE(record.latticeIndex, 1);
    EXPECT_LE(record.latticeIndex, 7) << "no test uses the user matrix";
    const std::string letter = record.systemLetter;
    // Must come before the search below: find accepts any substring, so an empty text or "mo"
    // would pass as a system letter. A failure here ends the whole test, leaving the later records
    // unchecked.
    ASSERT_EQ(letter.size(), 1u);
    EXPECT_NE(systems.find(letter), std::string::npos);
  }
}

TEST(TestRecords, Tests48And50HoldTheSameCaseAndCitation) {
  const TestDataSet& r48 = testRecord(48);
  const TestDataSet& r50 = testRecord(50);
  EXPECT_TRUE(sameCell(cellFromText(r50.cell), cellFromText(r48.cell)));
  EXPECT_TRUE(sameCell(cellFromText(r50.expected), cellFromText(r48.expected)));
  EXPECT_EQ(r50.latticeIndex, r48.latticeIndex);
  EXPECT_EQ(std::string(r50.systemLetter), r48.systemLetter);
  EXPECT_EQ(r50.expectedLatticeIndex, r48.expectedLatticeIndex);
  const std::string label48 = r48.label, label50 = r50.label;
  EXPECT_EQ(label48.substr(0, 3), "48 ");
  EXPECT_EQ(label50.substr(0, 3), "50 ");
  // Both numbers have two digits, so cutting two characters leaves the same part of each label,
  // from the space before the dash onwards.
  EXPECT_EQ(label50.substr(2), label48.substr(2)) << "the same citation";
}

TEST(TestRecords, SomeSetsExpectTheirInputCellBack) {
  // R on hexagonal axes, tetragonal I and a reduced triclinic cell are already conventional.
  struct Case {
    int test;
    int lattice;
  } cases[] = {{8, 3}, {25, 2}, {22, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("test " + std::to_string(c.test));
    const TestDataSet& record = testRecord(c.test);
    // The converted values are compared, not the texts, so "90" and "90.0" would count as the same
    // angle.
    EXPECT_TRUE(sameCell(cellFromText(record.cell), cellFromText(record.expected)));
    EXPECT_EQ(record.latticeIndex, c.lattice);
    EXPECT_EQ(record.expectedLatticeIndex, c.lattice);
  }
}

// The record one past the count can be read and is recognised by its label of a single space. The
// last check makes sure that kTestCount does not already include the marker.
TEST(TestRecords, TheEndMarkerFollowsTheLastSet) {
  const TestDataSet& marker = testRecord(kTestCount + 1);
  EXPECT_EQ(std::string(marker.label), " ");
  EXPECT_TRUE(sameCell(cellFromText(marker.cell), CellParameters{}));
  EXPECT_NE(std::string(testRecord(kTestCount).label), " ");
}

}  // namespace
}  // namespace durnix
