// Tables of cells: a header naming the columns, CSV or blank-separated rows, CSV quoting.
#include <gtest/gtest.h>

#include "formats/reader_support.h"

namespace durnix::formats {
namespace {

using test::cellOf;
using test::readAll;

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
  const std::vector<CellRecord> records =
      readAll(makeTableReader, "gamma,beta,alpha,c,b,a\n90,100,90,3,2,1\n\n# done\n");
  ASSERT_EQ(records.size(), 1u);
  expectCell(records[0], "", "cells:2", cellOf(1, 2, 3, 90, 100, 90), Centring::P);
}

TEST(TableReader, RowErrorsNameTheFieldAndThePlace) {
  struct Case {
    const char* rows;
    const char* message;
  } cases[] = {
      {"1,2,3\n", "the row has 3 fields where the columns of the header need 7"},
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
    EXPECT_EQ(test::inputErrorOf(makeTableReader, c.text), c.message);
  }
}

}  // namespace
}  // namespace durnix::formats
