// SHELX .ins and .res files: CELL, ZERR, LATT and TITL of one structure.
#include <gtest/gtest.h>

#include "formats/reader_support.h"

namespace durnix::formats {
namespace {

using test::readAll;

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
  const std::array<float, 6> su = {0.0002f, 0.0005f, 0.0002f, 0, 0.003f, 0};
  EXPECT_EQ(r.su, su);
}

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

}  // namespace
}  // namespace durnix::formats
