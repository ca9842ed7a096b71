// CIF and mmCIF files: a record for every data block, errors by block and message.
#include <gtest/gtest.h>

#include "formats/reader_support.h"

namespace durnix::formats {
namespace {

using test::readAll;

struct Expected {
  RecordKind kind;
  const char* id;
  const char* place;
  const char* message;
};

void expectRecords(const std::vector<CellRecord>& records, const std::vector<Expected>& expected) {
  ASSERT_EQ(records.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].place);
    EXPECT_EQ(records[i].kind, expected[i].kind);
    EXPECT_EQ(records[i].id, expected[i].id);
    EXPECT_EQ(records[i].place, expected[i].place);
    EXPECT_EQ(records[i].message, expected[i].message);
  }
}

TEST(CifReader, EveryBlockOfASmallMoleculeFile) {
  const std::vector<CellRecord> records =
      readAll(makeCifReader, test::fixtureText("molecules.cif"), "molecules.cif");
  expectRecords(records,
                {
                    {RecordKind::skipped, "global", "molecules.cif:4", "the block holds no cell"},
                    {RecordKind::cell, "glycine_alpha", "molecules.cif:12", ""},
                    {RecordKind::cell, "urea", "molecules.cif:22", ""},
                    {RecordKind::cell, "corundum", "molecules.cif:38", ""},
                });
  const CellRecord& glycine = records[1];
  EXPECT_EQ(glycine.input.cell.a, 5.1047f);
  EXPECT_EQ(glycine.input.cell.b, 11.9720f);
  EXPECT_EQ(glycine.input.cell.c, 5.4631f);
  EXPECT_EQ(glycine.input.cell.alpha, 90.0f);
  EXPECT_EQ(glycine.input.cell.beta, 111.740f);
  EXPECT_EQ(glycine.input.cell.gamma, 90.0f);
  const std::array<float, 6> su = {0.0002f, 0.0005f, 0.0002f, -1, 0.003f, -1};
  EXPECT_EQ(glycine.su, su);
  EXPECT_EQ(glycine.input.centring, Centring::P);
  EXPECT_EQ(records[2].input.centring, Centring::P);
  EXPECT_EQ(records[2].input.cell.c, 4.684f);
  // R -3 c :H, the obverse setting on hexagonal axes.
  EXPECT_EQ(records[3].input.centring, Centring::R);
  EXPECT_EQ(records[3].input.cell.gamma, 120.0f);
}

TEST(CifReader, MmcifCellAndSymmetry) {
  const std::vector<CellRecord> records =
      readAll(makeCifReader, test::fixtureText("lysozyme.cif"), "lysozyme.cif");
  expectRecords(records, {{RecordKind::cell, "1LYZ_LIKE", "lysozyme.cif:1", ""}});
  EXPECT_EQ(records[0].input.cell.a, 79.1f);
  EXPECT_EQ(records[0].input.cell.c, 37.9f);
  EXPECT_EQ(records[0].input.cell.gamma, 90.0f);
  EXPECT_EQ(records[0].input.centring, Centring::P);
  EXPECT_FALSE(records[0].hasSu());
}

TEST(CifReader, BrokenBlocksAreErrorsAndTheNextBlockIsRead) {
  expectRecords(
      readAll(makeCifReader, test::fixtureText("broken_missing_item.cif"), "broken.cif"),
      {
          {RecordKind::readError, "no_c", "broken.cif:1", "missing _cell_length_c"},
          {RecordKind::readError, "unknown_symbol", "broken.cif:9",
           "_symmetry_space_group_name_H-M \"Q 21/n\": no lattice letter P, A, B, C, F, I, R "
           "or H"},
          {RecordKind::readError, "text_in_number", "broken.cif:18",
           "_cell_angle_beta: \"111.74O\" is not a number"},
          {RecordKind::readError, "no_symbol", "broken.cif:27",
           "no space-group symbol (_space_group_name_H-M_alt or _symmetry_space_group_name_H-M)"},
      });
}

TEST(CifReader, ATruncatedFileKeepsItsCompleteBlocks) {
  expectRecords(readAll(makeCifReader, test::fixtureText("broken_truncated.cif"), "cut.cif"),
                {
                    {RecordKind::cell, "complete", "cut.cif:1", ""},
                    {RecordKind::readError, "cut_short", "cut.cif:10",
                     "CIF syntax error at the end of the file: unterminated text field"},
                });
}

TEST(CifReader, SmallFilesAndTheirErrors) {
  struct Case {
    const char* text;
    std::vector<Expected> records;
  } cases[] = {
      // No block, no record: the file as a whole holds no cell.
      {"# nothing but a comment\n", {}},
      {"", {}},
      // What stands before the first block header spoils that block.
      {"hello\ndata_x\n_cell_length_a 1\n",
       {{RecordKind::readError, "x", "cells:2",
         "CIF syntax error at line 1: expected block header (data_)"}}},
      {"data_x\n_cell_length_a 1\n_cell_length_a 2\nloop_\n_a\n_b\n1\ndata_y\n",
       {{RecordKind::readError, "x", "cells:1",
         "CIF syntax error at line 4: Wrong number of values in the loop"},
        {RecordKind::skipped, "y", "cells:8", "the block holds no cell"}}},
      {"data_m\n_cell.length_a 10\n_cell.length_b 10\n_cell.length_c 10\n_cell.angle_alpha 90\n"
       "_cell.angle_beta 90\n_cell.angle_gamma ?\n",
       {{RecordKind::readError, "m", "cells:1", "_cell.angle_gamma has no value"}}},
      {"data_m\n_cell.length_a 10\n_cell.length_b 10\n_cell.length_c 10\n_cell.angle_alpha 90\n"
       "_cell.angle_beta 90\n_cell.angle_gamma 90\n",
       {{RecordKind::readError, "m", "cells:1",
         "no space-group symbol (_symmetry.space_group_name_H-M)"}}},
      {"data_hall\n_cell_length_a 10\n_cell_length_b 11\n_cell_length_c 12\n"
       "_cell_angle_alpha 90\n_cell_angle_beta 100\n_cell_angle_gamma 90\n"
       "_space_group_name_Hall '-C 2yc'\n",
       {{RecordKind::cell, "hall", "cells:1", ""}}},
      {"DATA_upper\n_CELL_LENGTH_A 10\n_cell_length_b 11\n_cell_length_c 12\n"
       "_cell_angle_alpha 90\n_cell_angle_beta 100\n_cell_angle_gamma 90\n"
       "_symmetry_space_group_name_H-M 'I 1 2/a 1'\n",
       {{RecordKind::cell, "upper", "cells:1", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expectRecords(readAll(makeCifReader, c.text), c.records);
  }
}

}  // namespace
}  // namespace durnix::formats
