// Tables of cells: a header naming the columns, CSV or blank-separated rows, CSV quoting.
#include <gtest/gtest.h>

#include "formats/reader_support.h"

namespace durnix::formats {
namespace {

using test::cellOf;
using test::readAll;

// Checks how tables of cells become records: the header line assigns columns to fields, and each
// later row gives a cell or a read error that names its first line. Faults of the header throw
// InputError instead, since no row can be read without it. Remarks on the header travel as notices
// on the first record. This helper compares one good record with its expected values, using exact
// float equality, and goes on after a mismatch so that one run shows every differing field.
void expectCell(const CellRecord& r, const char* id, const char* place, CellParameters cell,
                Centring centring) {
  SCOPED_TRACE(place);
  EXPECT_EQ(r.kind, RecordKind::cell) << r.message;
  EXPECT_EQ(r.id, id);
  EXPECT_EQ(r.place, place);
  EXPECT_EQ(r.input.cell.a, cell.a);
  EXPECT_EQ(r.input.cell.b, cell.b);
  EXPECT_EQ(r.input.cell.c, cell.c);
  EXPECT_EQ(r.input.cell.alpha, cell.alpha);
  EXPECT_EQ(r.input.cell.beta, cell.beta);
  EXPECT_EQ(r.input.cell.gamma, cell.gamma);
  EXPECT_EQ(r.input.centring, centring);
}

TEST(TableReader, CsvWithQuotedIdsColumnsInAnyOrderAndCase) {
  const std::vector<CellRecord> records =
      readAll(makeTableReader, test::fixtureText("cells.csv"), "cells.csv");
  ASSERT_EQ(records.size(), 5u);
  expectCell(records[0], "glycine, alpha", "cells.csv:3",
             cellOf(5.1047f, 11.9720f, 5.4631f, 90, 111.740f, 90), Centring::P);
  // The header has no columns for uncertainties, so these come from the cell fields themselves.
  // Alpha and gamma, given without one, hold -1 rather than 0.
  const std::array<float, 6> su = {0.0002f, 0.0005f, 0.0002f, -1, 0.003f, -1};
  EXPECT_EQ(records[0].su, su);
  expectCell(records[1], "say \"urea\"", "cells.csv:4", cellOf(5.565f, 5.565f, 4.684f, 90, 90, 90),
             Centring::P);
  EXPECT_FALSE(records[1].hasSu());
  expectCell(records[2], "corundum", "cells.csv:5", cellOf(4.7589f, 4.7589f, 12.991f, 90, 90, 120),
             Centring::R);
  // No id: the place names the record; R 3 on rhombohedral axes is primitive.
  expectCell(records[3], "", "cells.csv:6", cellOf(11.3f, 11.3f, 11.3f, 73, 73, 73), Centring::P);
  EXPECT_EQ(records[3].name(), "cells.csv:6");
  // A quoted field may hold a line end; the place is the row's first line.
  expectCell(records[4], "two\nlines", "cells.csv:7",
             cellOf(11.432f, 6.603f, 10.259f, 90, 111.88f, 90), Centring::C);
}

// The quotes keep the blank in "cell one" from splitting the id into two fields, which would upset
// the field count of the row.
TEST(TableReader, BlankSeparatedWithQuotedFields) {
  const std::vector<CellRecord> records =
      readAll(makeTableReader, test::fixtureText("cells.txt"), "cells.txt");
  ASSERT_EQ(records.size(), 2u);
  expectCell(records[0], "cell one", "cells.txt:2",
             cellOf(11.432f, 6.603f, 10.259f, 90, 111.88f, 90), Centring::C);
  expectCell(records[1], "urea", "cells.txt:3", cellOf(5.565f, 5.565f, 4.684f, 90, 90, 90),
             Centring::P);
}

TEST(TableReader, WithoutCentringOrIdColumnsCellsArePrimitive) {
  // (The notice that says so is tested with the header's description.)
  const std::vector<CellRecord> records =
      readAll(makeTableReader, "gamma,beta,alpha,c,b,a\n90,100,90,3,2,1\n\n# done\n");
  // The row is matched to the reversed header by name: 90,100,90,3,2,1 gives gamma 90, beta 100,
  // alpha 90, c 3, b 2, a 1. The blank line and the "#" line yield no record.
  ASSERT_EQ(records.size(), 1u);
  expectCell(records[0], "", "cells:2", cellOf(1, 2, 3, 90, 100, 90), Centring::P);
}

// The bounds are exclusive: 0 and 180 are refused as angles and 0 as an edge. Negative zero equals
// 0 and fails the same test, with its sign kept in the message. A negative angle is an error here,
// whereas the entry screen of the D option accepts one above -180.
TEST(TableReader, RowErrorsNameTheFieldAndThePlace) {
  struct Case {
    const char* rows;
    const char* message;
  } cases[] = {
      {"1,2,3\n", "the row has 3 fields where the header has 7"},
      // A decimal comma gives more fields than the header names.
      {"14,8,6,8.6,10,90,100,90,C\n", "the row has 9 fields where the header has 7"},
      {"1,2,3,90,90,-90,P\n",
       "gamma = -90 is no angle of a cell: it lies between 0 and 180 degrees"},
      {"1,2,3,180,90,90,P\n",
       "alpha = 180 is no angle of a cell: it lies between 0 and 180 degrees"},
      {"1,2,3,90,0,90,P\n", "beta = 0 is no angle of a cell: it lies between 0 and 180 degrees"},
      {"1,-2,3,90,90,90,P\n", "b = -2 is no length: an edge is longer than 0"},
      {"0,2,3,90,90,90,P\n", "a = 0 is no length: an edge is longer than 0"},
      {"-0,2,3,90,90,90,P\n", "a = -0 is no length: an edge is longer than 0"},
      {"1,2,x,4,5,6,P\n", "c: \"x\" is not a number"},
      {"1,2,3,4,5,6,Q\n",
       "unknown centring \"Q\" (P, A, B, C, F, I, R, X or a space-group "
       "symbol)"},
      {"1,2,3,4,5,6,Q 21/c\n",
       "unknown centring \"Q 21/c\" (P, A, B, C, F, I, R, X or a "
       "space-group symbol)"},
      {"1,2,3,4,5,6,\"C\n", "a quoted field is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    const std::vector<CellRecord> records =
        readAll(makeTableReader, std::string("a,b,c,alpha,beta,gamma,lattice\n") + c.rows);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, RecordKind::readError);
    EXPECT_EQ(records[0].place, "cells:2");
    EXPECT_EQ(records[0].message, c.message);
  }
}

TEST(TableReader, TheCentringFromASpaceGroupOrBravaisColumn) {
  struct Case {
    const char* text;
    Centring centring;
    // When this is null, source is not compared.
    const char* reported;  // the symbol, or null
    const char* source;
  } cases[] = {
      {"id,a,b,c,alpha,beta,gamma,space_group\nx,5,5,5,90,90,90,F m -3 m\n", Centring::F,
       "F m -3 m", "column space_group"},
      {"a b c alpha beta gamma SG\n5 6 7 90 100 90 \"C 1 2/c 1\"\n", Centring::C, "C 1 2/c 1",
       "column SG"},
      {"a,b,c,alpha,beta,gamma,spacegroup\n5,5,5,73,73,73,R 3\n", Centring::P, "R 3",
       "column spacegroup"},
      {"a,b,c,alpha,beta,gamma,bravais\n5,6,7,90,90,90,oI\n", Centring::I, nullptr, ""},
      {"a,b,c,alpha,beta,gamma,bravais\n5,5,9,90,90,120,hR\n", Centring::R, nullptr, ""},
      // The centring column comes first; the space group is still the one reported.
      {"a,b,c,alpha,beta,gamma,lattice,space_group\n5,6,7,90,90,90,C,P 2 2 2\n", Centring::C,
       "P 2 2 2", "column space_group"},
      {"a,b,c,alpha,beta,gamma,lattice,space_group\n5,6,7,90,90,90,,I 2 2 2\n", Centring::I,
       "I 2 2 2", "column space_group"},
      // H is R; R on rhombohedral axes is P.
      {"a,b,c,alpha,beta,gamma,lattice\n5,5,9,90,90,120,H\n", Centring::R, nullptr, ""},
      {"a,b,c,alpha,beta,gamma,lattice\n5,5,5,80,80,80,R\n", Centring::P, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<CellRecord> records = readAll(makeTableReader, c.text);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, RecordKind::cell) << records[0].message;
    EXPECT_EQ(records[0].input.centring, c.centring);
    ASSERT_EQ(records[0].reported.has_value(), c.reported != nullptr);
    if (c.reported == nullptr) continue;
    EXPECT_EQ(records[0].reported->symbol, c.reported);
    EXPECT_EQ(records[0].reported->source, c.source);
  }
  // Both letters of "tF" occur in valid types, as in tP and cF, so the pair has to be checked as a
  // whole and not letter by letter.
  const std::vector<CellRecord> wrong =
      readAll(makeTableReader, "a,b,c,alpha,beta,gamma,bravais\n5,6,7,90,90,90,tF\n");
  ASSERT_EQ(wrong.size(), 1u);
  EXPECT_EQ(
      wrong[0].message,
      "Bravais type \"tF\" is none of aP, mP, mC, oP, oC, oI, oF, tP, tI, hP, hR, cP, cI, cF");
}

// Each description quotes the column as the file spells it, followed by its number, counted from
// 1, and the field it was taken for, as in "B" (column 3: b). Columns without a known meaning are
// listed as not read instead of being refused.
TEST(TableReader, TheHeaderIsDescribedOnceWithTheFirstRecord) {
  const std::vector<CellRecord> records =
      readAll(makeTableReader, test::fixtureText("cells.csv"), "cells.csv");
  ASSERT_EQ(records.size(), 5u);
  ASSERT_EQ(records[0].notices.size(), 1u);
  EXPECT_TRUE(records[0].notices[0].verboseOnly);
  EXPECT_EQ(records[0].notices[0].text,
            "cells.csv:2: the header names \"ID\" (column 1: id), \"a\" (column 2: a), \"B\" "
            "(column 3: b), \"c\" (column 4: c), \"Alpha\" (column 5: alpha), \"beta\" (column 6: "
            "beta), \"gamma\" (column 7: gamma), \"Centring\" (column 8: centring); not read: "
            "\"note\" (column 9)");
  for (size_t i = 1; i < records.size(); ++i) EXPECT_TRUE(records[i].notices.empty());
  // Without a centring column every cell is primitive, and that is said whatever the options.
  const std::vector<CellRecord> primitive =
      readAll(makeTableReader, "a b c alpha beta gamma\n5 6 7 90 90 90\n5 6 7 90 90 90\n", "t");
  // Two rows are needed here to show that the second record does not repeat the notices.
  ASSERT_EQ(primitive.size(), 2u);
  ASSERT_EQ(primitive[0].notices.size(), 2u);
  EXPECT_FALSE(primitive[0].notices[1].verboseOnly);
  EXPECT_EQ(primitive[0].notices[1].text,
            "t:1: the header names no centring column (centring, lattice, space_group, sg, "
            "bravais): every cell is taken as primitive (P)");
  EXPECT_TRUE(primitive[1].notices.empty());
}

TEST(TableReader, AnUnclosedQuoteIsReadInTimeLinearInItsText) {
  std::string text = "id,a,b,c,alpha,beta,gamma\n\"open,5,6,7,90,90,90\n";
  // At 17 bytes a row, the 4 MiB come to about 247,000 rows, enough to make any rescanning exceed
  // the limit below by far.
  const std::string row = "r,5,6,7,90,90,90\n";
  while (text.size() < (size_t{4} << 20)) text += row;
  // The reader is driven by hand because its byte count is asked for after the last record, and
  // readAll would have destroyed it by then. The source is declared first so that it outlives the
  // reader that refers to it.
  LineSource source(text);
  const std::unique_ptr<RecordReader> reader = makeTableReader(source, "t");
  CellRecord record;
  ASSERT_TRUE(reader->next(record));
  EXPECT_EQ(record.kind, RecordKind::readError);
  EXPECT_EQ(record.place, "t:2");
  EXPECT_EQ(record.message, "a quoted field is not closed");
  record.reset();
  // The rows swallowed by the open quote must not come back as records of their own.
  EXPECT_FALSE(reader->next(record));
  // Each byte of the rows once (the header is split apart), not again for every line.
  EXPECT_LE(tableBytesExamined(*reader), text.size());
}

// Names are compared without regard to case, so "a" and "A" clash, and the message quotes the
// later spelling. A header fault is raised even when no row follows. Blank and comment lines do
// not count as a header, so a file of nothing else is an error, unlike an empty PDB file, which
// just gives no records.
TEST(TableReader, HeaderErrorsStopTheFile) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"a,b,c,alpha,beta\n1,2,3,4,5\n",
       "the header line names no column gamma (it needs a, b, c, alpha, beta, gamma)"},
      {"a,b,c,alpha,beta,gamma,A\n", "the header names column \"A\" twice"},
      {"id a b c alpha beta gamma ID\n", "the header names column \"ID\" twice"},
      {"\n# only a comment\n", "the table has no header line"},
      {"\"a,b,c,alpha,beta,gamma\n", "a quoted field of the header line is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // If nothing is thrown, inputErrorOf returns an empty string, which matches none of the
    // messages, so a missing exception fails here too.
    EXPECT_EQ(test::inputErrorOf(makeTableReader, c.text), c.message);
  }
}

}  // namespace
}  // namespace durnix::formats
