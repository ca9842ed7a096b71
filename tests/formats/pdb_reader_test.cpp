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
  // The loop indexes cases by record number, so a surplus record has to stop the test before it
  // reads past the array.
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.place);
    const CellRecord& r = records[i];
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.place, c.place);
    EXPECT_EQ(r.message, c.message);
    // The cell and centring of an error case are only filler. The skipped placeholder does go on,
    // as its record still carries 1, 1, 1, 90, 90, 90.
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

// A damaged field is refused whole: "79.1x0" is not cut to 79.1. A missing space group is an error
// too and does not fall back to P.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<CellRecord> records = readAll(makePdbReader, c.text);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, RecordKind::readError);
    EXPECT_EQ(records[0].message, c.message);
  }
}

TEST(PdbReader, AnEntryWithoutCryst1IsSkippedWithTheReasonAtItsHeader) {
  struct Case {
    const char* text;
    std::vector<std::string> record;  // id, place, message
  } cases[] = {
      {"REMARK   1\nHEADER    DNA                                     01-JAN-00   5NMR\n"
       "EXPDTA    SOLUTION NMR\nMODEL        1\nATOM      1  N   LYS A   1\nENDMDL\nEND\n",
       {"5NMR", "cells:2", "the entry has no CRYST1 record (no crystal lattice: SOLUTION NMR)"}},
      {"ATOM      1  N   LYS A   1\nEND\n",
       {"", "cells:1",
        "the entry has no CRYST1 record (no crystal lattice: a model or an NMR entry)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<CellRecord> records = readAll(makePdbReader, c.text);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, RecordKind::skipped);
    EXPECT_EQ((std::vector<std::string>{records[0].id, records[0].place, records[0].message}),
              c.record);
  }
  // An empty file gives no record: the caller says it holds no cell.
  EXPECT_TRUE(readAll(makePdbReader, "").empty());
}

TEST(PdbReader, TheReportedSpaceGroupOfColumns56To66) {
  const std::vector<CellRecord> records =
      readAll(makePdbReader, test::fixtureText("entries.pdb"), "entries.pdb");
  ASSERT_EQ(records.size(), 5u);
  // Null stands for no reported group: the placeholder cell and the record cut off at column 24.
  // "H 3" stays as written, although the centring of the same record is R.
  const char* expected[] = {"P 43 21 2", nullptr, "H 3", "C 1 2 1", nullptr};
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(records[i].place);
    // Must be an ASSERT, because the lines below dereference the optional.
    ASSERT_EQ(records[i].reported.has_value(), expected[i] != nullptr);
    if (expected[i] == nullptr) continue;
    EXPECT_EQ(records[i].reported->symbol, expected[i]);
    EXPECT_EQ(records[i].reported->source, "CRYST1");
    EXPECT_TRUE(records[i].reported->operators.empty());
  }
}

}  // namespace
}  // namespace durnix::formats
