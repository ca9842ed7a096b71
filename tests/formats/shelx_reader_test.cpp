// SHELX .ins and .res files: CELL, ZERR, LATT and TITL of one structure.
#include <gtest/gtest.h>

#include "formats/reader_support.h"

namespace durnix::formats {
namespace {

using test::readAll;

// Runs SHELX instruction files through the reader and checks that each file gives exactly one
// record, either a cell or a read error. CELL supplies the parameters and the record's place, TITL
// the id, ZERR the uncertainties and LATT the centring. LATT and SYMM are also kept as text in the
// reported space group. Instructions may run over several lines, which the tests check both for
// correct joining and for a limit on the joined length.
TEST(ShelxReader, CellUncertaintiesLatticeAndTitle) {
  const std::vector<CellRecord> records =
      readAll(makeShelxReader, test::fixtureText("glycine.ins"), "glycine.ins");
  ASSERT_EQ(records.size(), 1u);
  const CellRecord& r = records[0];
  EXPECT_EQ(r.kind, RecordKind::cell) << r.message;
  EXPECT_EQ(r.id, "glycine in P2(1)/n");
  EXPECT_EQ(r.place, "glycine.ins:2");
  EXPECT_EQ(r.input.cell.a, 5.1047f);
  EXPECT_EQ(r.input.cell.b, 11.9720f);
  EXPECT_EQ(r.input.cell.c, 5.4631f);
  EXPECT_EQ(r.input.cell.beta, 111.740f);
  EXPECT_EQ(r.input.centring, Centring::P);
  // Order a, b, c, alpha, beta, gamma. A zero for an angle stays 0 and is not turned into a mark
  // for a missing value.
  const std::array<float, 6> su = {0.0002f, 0.0005f, 0.0002f, 0, 0.003f, 0};
  EXPECT_EQ(r.su, su);
}

// The fixture's lattice is LATT -7, as the reported symbol further down shows. The sign leaves the
// centring alone, so 7 and -7 both mean C.
TEST(ShelxReader, ContinuationLinesCommentsAndNegativeLattice) {
  const std::vector<CellRecord> records =
      readAll(makeShelxReader, test::fixtureText("centred.res"), "centred.res");
  ASSERT_EQ(records.size(), 1u);
  const CellRecord& r = records[0];
  EXPECT_EQ(r.kind, RecordKind::cell) << r.message;
  EXPECT_EQ(r.id, "Cc test");
  EXPECT_EQ(r.place, "centred.res:2");
  EXPECT_EQ(r.input.cell.a, 11.432f);
  EXPECT_EQ(r.input.cell.c, 10.259f);
  EXPECT_EQ(r.input.cell.beta, 111.88f);
  EXPECT_EQ(r.input.cell.gamma, 90.0f);
  EXPECT_EQ(r.input.centring, Centring::C);
  EXPECT_FALSE(r.hasSu());
}

TEST(ShelxReader, Errors) {
  struct Case {
    const char* text;
    const char* place;
    const char* message;
  } cases[] = {
      {"TITL none\nLATT 1\nEND\n", "cells:1", "the file holds no CELL instruction"},
      {"TITL short\nCELL 0.7 5 6 7 90 90\n", "cells:2",
       "CELL needs the wavelength and the six cell parameters, not 6 numbers"},
      {"CELL 0.7 5 6 7 90 9O 90\n", "cells:1", "CELL beta: \"9O\" is not a number"},
      {"CELL 0.7 5 6 7 90 90 90\nLATT 9\n", "cells:1",
       "LATT 9: the lattice type is 1 to 7 or -1 to -7"},
      {"CELL 0.7 5 6 7 90 90 90\nLATT C\n", "cells:1", "LATT \"C\" is not a whole number"},
      {"CELL 0.7 5 6 7 90 90 90\nZERR 4 0.1 0.1\n", "cells:1",
       "ZERR needs Z and the uncertainties of the six cell parameters, not 3 numbers"},
      {"CELL 0.7 5 6 7 90 90 90\nZERR 4 0.1 0.1 -0.1 0 0 0\n", "cells:1",
       "ZERR c: \"-0.1\" is not an uncertainty"},
      // Found by the fuzzer: an uncertainty beyond single precision was kept as infinite.
      {"CELL 0.7 5 6 7 90 90 90\nZERR 4 1e39 0.1 0.1 0 0 0\n", "cells:1",
       "ZERR a: \"1e39\" is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<CellRecord> records = readAll(makeShelxReader, c.text);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, RecordKind::readError);
    EXPECT_EQ(records[0].place, c.place);
    EXPECT_EQ(records[0].message, c.message);
  }
}

// The symbol is the LATT number as text, sign included, and the operators are the SYMM texts in
// file order, not brought to a common form.
TEST(ShelxReader, TheReportedSpaceGroupIsLattWithSymm) {
  struct Case {
    const char* fixture;
    const char* symbol;
    std::vector<std::string> operators;
  } cases[] = {
      {"glycine.ins", "1", {"1/2-X, 1/2+Y, 1/2-Z"}},
      {"centred.res", "-7", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::vector<CellRecord> records = readAll(makeShelxReader, test::fixtureText(c.fixture));
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(records[0].reported.has_value());
    EXPECT_EQ(records[0].reported->symbol, c.symbol);
    EXPECT_EQ(records[0].reported->source, "LATT/SYMM");
    EXPECT_EQ(records[0].reported->operators, c.operators);
  }
  // Without LATT the lattice is P, centrosymmetric: LATT 1.
  const std::vector<CellRecord> records = readAll(
      makeShelxReader, "CELL 0.7 5 6 7 90 90 90\nSYMM -X, Y+1/2, -Z\nSYMM X,=\n Y, Z+1/2\n");
  ASSERT_EQ(records.size(), 1u);
  ASSERT_TRUE(records[0].reported.has_value());
  EXPECT_EQ(records[0].reported->symbol, "1");
  // The two blanks after "X," come from the joining: one stands in for the "=" and its line end,
  // the other is the leading blank of the continuation line.
  EXPECT_EQ(records[0].reported->operators,
            (std::vector<std::string>{"-X, Y+1/2, -Z", "X,  Y, Z+1/2"}));
}

TEST(ShelxReader, ContinuationLinesWithoutEndAreHeldToTheLineLimit) {
  std::string text = "TITL runaway\nCELL 0.7 5 6 7 90 90 90\nREM =\n";
  const std::string more(1000, 'x');
  while (text.size() < LineSource::kMaxLine + (size_t{1} << 20)) text += more + " =\n";
  text += "end\n";
  const std::vector<CellRecord> records = readAll(makeShelxReader, text);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, RecordKind::readError);
  EXPECT_EQ(records[0].message,
            "an instruction at line 3 runs on over continuation lines beyond 16 MiB");
}

}  // namespace
}  // namespace durnix::formats
