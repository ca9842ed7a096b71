// Durnix data files: seven fields a cell by the list-input rules, any number of cells.
#include <gtest/gtest.h>

#include "formats/reader_support.h"

namespace durnix::formats {
namespace {

using test::cellOf;
using test::readAll;

// One cell as the reader should return it. The anonymous namespace keeps this type apart from the
// type of the same name in other test files.
struct Expected {
  // The line of the cell's first field; two cells may share it when the second starts on the line
  // where the first ends.
  const char* place;
  CellParameters cell;
  // The centring after the reader's own conversions, which may differ from the letter in the file.
  Centring centring;
};

// Holds for inputs without errors: each record must be a cell. The parameters are compared one by
// one, so a failure names the one that differs.
void expectCells(const std::vector<CellRecord>& records, const std::vector<Expected>& expected) {
  ASSERT_EQ(records.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].place);
    const CellRecord& r = records[i];
    EXPECT_EQ(r.kind, RecordKind::cell) << r.message;
    EXPECT_EQ(r.place, expected[i].place);
    // The seven fields leave no room for a name or an uncertainty, so a data file record is known
    // by its place alone; see hasSu() below.
    EXPECT_TRUE(r.id.empty());
    const CellParameters& c = r.input.cell;
    const CellParameters& e = expected[i].cell;
    EXPECT_EQ(c.a, e.a);
    EXPECT_EQ(c.b, e.b);
    EXPECT_EQ(c.c, e.c);
    EXPECT_EQ(c.alpha, e.alpha);
    EXPECT_EQ(c.beta, e.beta);
    EXPECT_EQ(c.gamma, e.gamma);
    EXPECT_EQ(r.input.centring, expected[i].centring);
    EXPECT_FALSE(r.hasSu());
  }
}

TEST(DataFileReader, SevenFieldsACellAcrossCommasBlanksAndLines) {
  expectCells(
      readAll(makeDataFileReader, test::fixtureText("cells.dat"), "cells.dat"),
      {
          {"cells.dat:1", cellOf(10.1f, 11.2f, 12.3f, 90, 91.2f, 99), Centring::C},
          {"cells.dat:2", cellOf(5, 5, 5, 60, 60, 60), Centring::P},
          // R on rhombohedral axes: the primitive rhombohedral cell.
          {"cells.dat:3", cellOf(11.3f, 11.3f, 11.3f, 73, 73, 73), Centring::P},
          {"cells.dat:5", cellOf(6.603f, 6.603f, 25.566f, 90, 90, 120), Centring::R},
          {"cells.dat:5", cellOf(14.224f, 11.076f, 9.494f, 92.83f, 128.96f, 89.66f), Centring::P},
      });
}

// In the first case "3," and the line end after it form one separator; counted as two, they would
// put an empty field before 4. The symbol b is accepted in lower case and without its trailing
// blanks, and the third case ends without a line end after I. Texts of blanks alone give no
// record, not an error.
TEST(DataFileReader, SeparatorsAsTheConsoleReadsThem) {
  struct Case {
    const char* text;
    std::vector<Expected> cells;
  } cases[] = {
      // A comma at a line end and the line end are one separator; blank lines are skipped.
      {"1,2,3,\n\n4,5,6,\r\n\"C\"\n", {{"cells:1", cellOf(1, 2, 3, 4, 5, 6), Centring::C}}},
      // Blanks around commas; tabs as blanks; a symbol without quotes up to the line end.
      {"1 , 2\t,3 4 5 6 ,  b  \n", {{"cells:1", cellOf(1, 2, 3, 4, 5, 6), Centring::B}}},
      // A quoted symbol ends at its closing quote, the next cell may follow at once.
      {"1,2,3,4,5,6,\"F\"7,8,9,10,11,12,I",
       {{"cells:1", cellOf(1, 2, 3, 4, 5, 6), Centring::F},
        {"cells:1", cellOf(7, 8, 9, 10, 11, 12), Centring::I}}},
      // The place is the line where the cell's first field stands.
      {"\n\n  1\n2\n3\n4\n5\n6\nA\n", {{"cells:3", cellOf(1, 2, 3, 4, 5, 6), Centring::A}}},
      // An unclosed quote ends at the line end.
      {"1,2,3,4,5,6,\"X\n", {{"cells:1", cellOf(1, 2, 3, 4, 5, 6), Centring::X}}},
      {"", {}},
      {" \n\t\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expectCells(readAll(makeDataFileReader, c.text), c.cells);
  }
}

TEST(DataFileReader, ErrorsNameTheFieldAndThePlace) {
  const std::vector<CellRecord> records =
      readAll(makeDataFileReader, test::fixtureText("broken.dat"), "broken.dat");
  struct Case {
    RecordKind kind;
    const char* place;
    const char* message;
  } cases[] = {
      {RecordKind::cell, "broken.dat:1", ""},
      {RecordKind::readError, "broken.dat:2", "b: \"1l.2\" is not a number"},
      {RecordKind::readError, "broken.dat:3",
       "unknown lattice symbol \"Q\" (P, A, B, C, F, I, R or X)"},
      {RecordKind::cell, "broken.dat:4", ""},  // impossible, but read
      {RecordKind::readError, "broken.dat:5",
       "the file ends within the cell after 4 of its 7 fields (a, b, c, alpha, beta, gamma, "
       "lattice symbol)"},
  };
  // Checked first because the loop runs over records and indexes cases with the same i.
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(cases[i].place);
    EXPECT_EQ(records[i].kind, cases[i].kind);
    EXPECT_EQ(records[i].place, cases[i].place);
    EXPECT_EQ(records[i].message, cases[i].message);
  }
}

// Two commas in a row enclose an empty field, so "1,,3" fails at b. In the second case the comma
// and line end after 6 are one separator, and the comma on the next line stands where the symbol
// should, which leaves the symbol empty. "inf" is refused although the usual C and C++ conversions
// take it as a number.
TEST(DataFileReader, EmptyFieldsAndSymbolsAreErrors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"1,,3,4,5,6,P", "b: \"\" is not a number"},
      {"1,2,3,4,5,6,\n,", "unknown lattice symbol \"\" (P, A, B, C, F, I, R or X)"},
      {"1,2,3,4,5,6,\"\"", "unknown lattice symbol \"\" (P, A, B, C, F, I, R or X)"},
      {"1,2,3,4,5,6,\"C2/c\"", "unknown lattice symbol \"C2/c\" (P, A, B, C, F, I, R or X)"},
      {"1,2,3,4,5,6",
       "the file ends within the cell after 6 of its 7 fields (a, b, c, alpha, "
       "beta, gamma, lattice symbol)"},
      {"1,2,3,inf,5,6,P", "alpha: \"inf\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<CellRecord> records = readAll(makeDataFileReader, c.text);
    // One mistake must give one record; leftover fields may not be taken for the start of another
    // cell.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, RecordKind::readError);
    EXPECT_EQ(records[0].message, c.message);
  }
}

// H is the same as R, in either case of the letter, and the shape of the cell then decides. The
// first cell has a gamma of 120 and stays R. The next two have equal edges and equal angles, so
// they become P.
TEST(DataFileReader, HIsRAndRonRhombohedralAxesIsPrimitiveWithANote) {
  const std::vector<CellRecord> records = readAll(
      makeDataFileReader,
      "6.603,6.603,25.566,90,90,120,H\n11.3,11.3,11.3,73,73,73,h\n11.3,11.3,11.3,73,73,73,R\n"
      "11.3,11.3,11.31,73,73,73,R\n");
  ASSERT_EQ(records.size(), 4u);
  // The fourth cell differs from the third only in c, 11.31 against 11.3. That is enough to make a
  // = b = c false, so it stays R.
  const Centring expected[] = {Centring::R, Centring::P, Centring::P, Centring::R};
  const std::string note =
      "R on rhombohedral axes (a = b = c, alpha = beta = gamma): read as P, the primitive "
      "rhombohedral cell; give R for the obverse setting on hexagonal axes";
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].kind, RecordKind::cell) << records[i].message;
    EXPECT_EQ(records[i].input.centring, expected[i]);
    // The note belongs to the change from R to P: a record that became P has exactly this one, and
    // a record that stayed R has none.
    EXPECT_EQ(records[i].notes, expected[i] == Centring::P ? std::vector<std::string>{note}
                                                           : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace durnix::formats
