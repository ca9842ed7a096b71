// PDB files: CRYST1 records in fixed columns, placeholder cells skipped.
#include <gtest/gtest.h>

#include "formats/reader_support.h"

namespace durnix::formats {
namespace {

using test::cellOf;
using test::readAll;

TEST(PdbReader, EveryCryst1RecordWithTheEntryId) {
  const std::vector<CellRecord> records =
      readAll(makePdbReader, test::fixtureText("entries.pdb"), "entries.pdb");
  struct Case {
    RecordKind kind;
    const char* id;
    const char* place;
    CellParameters cell;
    Centring centring;
    const char* message;
  } cases[] = {
      {RecordKind::cell, "1AAA", "entries.pdb:2", cellOf(79.1f, 79.1f, 37.9f, 90, 90, 90),
       Centring::P, ""},
      {RecordKind::skipped, "2BBB", "entries.pdb:7", cellOf(1, 1, 1, 90, 90, 90), Centring::P,
       "the 1 A P 1 placeholder cell of an entry without a crystal lattice"},
      // H 3: the rhombohedral lattice on hexagonal axes.
      {RecordKind::cell, "3CCC", "entries.pdb:10", cellOf(82.5f, 82.5f, 34, 90, 90, 120),
       Centring::R, ""},
      {RecordKind::cell, "4DDD", "entries.pdb:13", cellOf(101.4f, 43.2f, 57.6f, 90, 114.3f, 90),
       Centring::C, ""},
      {RecordKind::readError, "4DDD", "entries.pdb:14", CellParameters{}, Centring::P,
       "the CRYST1 record ends at column 24; its cell takes columns 7-54"},
  };
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.place);
    const CellRecord& r = records[i];
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.place, c.place);
    EXPECT_EQ(r.message, c.message);
    if (c.kind == RecordKind::readError) continue;
    EXPECT_EQ(r.input.cell.a, c.cell.a);
    EXPECT_EQ(r.input.cell.b, c.cell.b);
    EXPECT_EQ(r.input.cell.c, c.cell.c);
    EXPECT_EQ(r.input.cell.alpha, c.cell.alpha);
    EXPECT_EQ(r.input.cell.beta, c.cell.beta);
    EXPECT_EQ(r.input.cell.gamma, c.cell.gamma);
    EXPECT_EQ(r.input.centring, c.centring);
  }
}

TEST(PdbReader, RecordErrors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"CRYST1   79.100   79.1x0   37.900  90.00  90.00  90.00 P 43 21 2     8\n",
       "b: \"79.1x0\" is not a number"},
      {"CRYST1   79.100   79.100   37.900  90.00  90.00  90.00\n",
       "the CRYST1 record has no space group (columns 56-66)"},
      {"CRYST1   79.100   79.100   37.900  90.00  90.00  90.00 X 1\n",
       "space group \"X 1\": no lattice letter P, A, B, C, F, I, R or H"},
      {"HEADER    NO CELL\nATOM      1  N   LYS A   1\n", "the file holds no CRYST1 record"},
      {"", "the file holds no CRYST1 record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<CellRecord> records = readAll(makePdbReader, c.text);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, RecordKind::readError);
    EXPECT_EQ(records[0].message, c.message);
  }
}

}  // namespace
}  // namespace durnix::formats
