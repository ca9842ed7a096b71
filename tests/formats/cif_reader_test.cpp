// CIF and mmCIF files: a record for every data block, errors by block and message.
#include <gtest/gtest.h>

#include "formats/reader_support.h"

namespace durnix::formats {
namespace {

using test::readAll;

// One record as a test expects it, holding the four fields that expectRecords compares. Cell
// parameters, centring and uncertainties are not part of it, so a test that cares about them
// checks the record itself afterwards.
struct Expected {
  RecordKind kind;
  // The block's name as the file spells it, without the data_ prefix: DATA_upper gives "upper". It
  // is empty when the items stand under no header.
  const char* id;
  // File name and line of the block header, not of the faulty item. Without a header, it is the
  // line of the first item.
  const char* place;
  // Empty for a record of kind cell; a skipped block carries its reason here just as an error
  // does.
  const char* message;
};

// Compares records with expectations pairwise, so order matters as much as content: a reader that
// returned the right blocks in another order would fail here.
void expectRecords(const std::vector<CellRecord>& records, const std::vector<Expected>& expected) {
  // A wrong count ends the helper here, before the loop could index past the end of the shorter
  // vector.
  ASSERT_EQ(records.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // Adds the expected place to a failure message, since the index i alone would not tell which
    // block went wrong.
    SCOPED_TRACE(expected[i].place);
    EXPECT_EQ(records[i].kind, expected[i].kind);
    EXPECT_EQ(records[i].id, expected[i].id);
    EXPECT_EQ(records[i].place, expected[i].place);
    EXPECT_EQ(records[i].message, expected[i].message);
  }
}

// Reads several blocks of one file and then looks into single records for the values that
// expectRecords leaves out.
TEST(CifReader, EveryBlockOfASmallMoleculeFile) {
  const std::vector<CellRecord> records =
      readAll(makeCifReader, test::fixtureText("molecules.cif"), "molecules.cif");
  // The skipped "global" block still takes a place in the result, so the indices below count from
  // it: glycine_alpha is 1, urea 2 and corundum 3.
  expectRecords(records,
                {
                    {RecordKind::skipped, "global", "molecules.cif:4", "the block holds no cell"},
                    {RecordKind::cell, "glycine_alpha", "molecules.cif:12", ""},
                    {RecordKind::cell, "urea", "molecules.cif:22", ""},
                    {RecordKind::cell, "corundum", "molecules.cif:38", ""},
                });
  const CellRecord& glycine = records[1];
  // The comparison is exact, without a tolerance: the reader must arrive at the same float that
  // the compiler makes of the literal. A detour that rounds differently would show here.
  EXPECT_EQ(glycine.input.cell.a, 5.1047f);
  EXPECT_EQ(glycine.input.cell.b, 11.9720f);
  EXPECT_EQ(glycine.input.cell.c, 5.4631f);
  EXPECT_EQ(glycine.input.cell.alpha, 90.0f);
  EXPECT_EQ(glycine.input.cell.beta, 111.740f);
  EXPECT_EQ(glycine.input.cell.gamma, 90.0f);
  // Uncertainties in the order a, b, c, alpha, beta, gamma, with -1 for a parameter given without
  // one. In CIF notation the digits in parentheses count units of the last decimal place, so
  // 5.1047(2) means 0.0002 and 111.740(3) means 0.003.
  const std::array<float, 6> su = {0.0002f, 0.0005f, 0.0002f, -1, 0.003f, -1};
  EXPECT_EQ(glycine.su, su);
  EXPECT_EQ(glycine.input.centring, Centring::P);
  EXPECT_EQ(records[2].input.centring, Centring::P);
  EXPECT_EQ(records[2].input.cell.c, 4.684f);
  // R -3 c :H, the obverse setting on hexagonal axes.
  EXPECT_EQ(records[3].input.centring, Centring::R);
  EXPECT_EQ(records[3].input.cell.gamma, 120.0f);
}

// The same reader takes the dotted mmCIF item names; the choice of names is made from the block's
// contents, as no other reader is passed in.
TEST(CifReader, MmcifCellAndSymmetry) {
  const std::vector<CellRecord> records =
      readAll(makeCifReader, test::fixtureText("lysozyme.cif"), "lysozyme.cif");
  expectRecords(records, {{RecordKind::cell, "1LYZ_LIKE", "lysozyme.cif:1", ""}});
  EXPECT_EQ(records[0].input.cell.a, 79.1f);
  EXPECT_EQ(records[0].input.cell.c, 37.9f);
  EXPECT_EQ(records[0].input.cell.gamma, 90.0f);
  EXPECT_EQ(records[0].input.centring, Centring::P);
  // With no uncertainty on any parameter, hasSu() must be false, so the -1 marks may not count as
  // values.
  EXPECT_FALSE(records[0].hasSu());
}

// Four blocks, each broken in another way. An error ends only its own block: the reader goes on at
// the next header, which the places 1, 9, 18 and 27 show. The third case has a letter O at the end
// of 111.74O, so a number must be valid to its last character; reading the leading 111.74 and
// dropping the rest would hide a typing error.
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
                     "CIF syntax error at line 15: unterminated text field"},
                });
}

TEST(CifReader, SmallFilesAndTheirErrors) {
  struct Case {
    const char* text;
    // Empty when the text gives no record at all, which is different from a skipped record for a
    // block without a cell.
    std::vector<Expected> records;
  } cases[] = {
      // No block, no record: the file as a whole holds no cell.
      {"# nothing but a comment\n", {}},
      {"", {}},
      // What stands before the first block header spoils that block.
      {"hello\ndata_x\n_cell_length_a 1\n",
       {{RecordKind::readError, "x", "cells:2",
         "CIF syntax error at line 1: expected block header (data_)"}}},
      {"data_x\n_cell_length_a 1\n_cell_length_b 2\nloop_\n_a\n_b\n1\ndata_y\n",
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
    // No file name is passed, so the places in these cases begin with "cells" in its stead.
    expectRecords(readAll(makeCifReader, c.text), c.records);
  }
}

// The cell items of a small-molecule block, to put before the items of a case.
const std::string kCell =
    "_cell_length_a 10\n_cell_length_b 11\n_cell_length_c 12\n_cell_angle_alpha 90\n"
    "_cell_angle_beta 100\n_cell_angle_gamma 90\n";

TEST(CifReader, ErrorsNameTheirReasonAndLine) {
  struct Case {
    // A std::string, because the texts are put together with kCell at run time and must live as
    // long as the case does.
    std::string text;
    std::vector<Expected> records;
  } cases[] = {
      // A duplicated item: which value is meant cannot be told.
      {"data_d\n" + kCell + "_cell_length_b 13\n_symmetry_space_group_name_H-M 'P 1'\n",
       {{RecordKind::readError, "d", "cells:1",
         "_cell_length_b is given twice, at lines 3 and 8"}}},
      {"data_d\n" + kCell +
           "_space_group_name_H-M_alt 'P 1'\nloop_\n_space_group_name_H-M_alt\n"
           "'P -1'\n",
       {{RecordKind::readError, "d", "cells:1",
         "_space_group_name_H-M_alt is given twice, at lines 8 and 10"}}},
      // Items no record needs may repeat.
      {"data_d\n" + kCell +
           "_journal_year 1999\n_journal_year 2000\n_space_group_name_H-M_alt "
           "'C 1 2/c 1'\n",
       {{RecordKind::cell, "d", "cells:1", ""}}},
      // A text field left open in a middle block: its line, and the header it runs over.
      {"data_a\n" + kCell +
           "_space_group_name_H-M_alt 'P 1'\n_publ_section_title\n;\nA title\n"
           "data_b\n" +
           kCell,
       {{RecordKind::readError, "a", "cells:1",
         "CIF syntax error at line 10: unterminated text field (it runs to the end of the file, "
         "over the block header at line 12)"}}},
      {"data_q\n" + kCell +
           "_chemical_name_common 'it's open\n_space_group_name_H-M_alt 'P 1'\n"
           "data_next\n" +
           kCell + "_space_group_name_H-M_alt 'P 1'\n",
       {{RecordKind::readError, "q", "cells:1",
         "CIF syntax error at line 8: unterminated 'string'"},
        {RecordKind::cell, "next", "cells:10", ""}}},
      // Items without any block header.
      {"# items only\n" + kCell,
       {{RecordKind::readError, "", "cells:2",
         "CIF syntax error at line 2: expected block header (data_)"}}},
      // A closing quote may be followed by a comment.
      {"data_c\n" + kCell + "_space_group_name_H-M_alt 'C 1 2/c 1'# from the paper\n",
       {{RecordKind::cell, "c", "cells:1", ""}}},
      {"data_v\n" + kCell + "_space_group_name_H-M_alt 'P 1'\nstray\ndata_w\n",
       {{RecordKind::readError, "v", "cells:1",
         "CIF syntax error at line 9: a value without a tag"},
        {RecordKind::skipped, "w", "cells:10", "the block holds no cell"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expectRecords(readAll(makeCifReader, c.text), c.records);
  }
}

// Ranks the sources of a space group and derives the centring from the winner.
// _space_group_name_H-M_alt wins over the older symmetry item although it comes later in the file,
// and blank or ? symbols fall through to the next source. For operators, x+1/2,y+1/2,z is a pure
// translation by (1/2, 1/2, 0) and so means C, whereas -x+1/2,y+1/2,-z+1/2 also rotates and leaves
// the lattice at P.
TEST(CifReader, TheReportedSpaceGroupByItsPreferredSourceAndTheCentringFromIt) {
  struct Case {
    // Goes behind kCell within the same block, so it must bring the symmetry items but no cell
    // items, which would count as given twice.
    std::string items;
    // The symbol or number as text, without its quotes or text field marks; empty when the group
    // is known from operators only.
    const char* symbol;
    // The tag whose value was taken, which tells apart two items that hold the same text.
    const char* source;
    // The operators as written: blanks inside them, as in "x, y, z", are kept.
    std::vector<std::string> operators;
    Centring centring;
  } cases[] = {
      {"_symmetry_space_group_name_H-M 'P 1 21/c 1'\n_space_group_name_H-M_alt 'C 1 2/c 1'\n",
       "C 1 2/c 1",
       "_space_group_name_H-M_alt",
       {},
       Centring::C},
      // A blank Hermann-Mauguin symbol gives way to the Hall symbol.
      {"_symmetry_space_group_name_H-M ' '\n_symmetry_space_group_name_Hall '-I 2ya'\n",
       "-I 2ya",
       "_symmetry_space_group_name_Hall",
       {},
       Centring::I},
      {"_space_group_name_H-M_alt ?\n_space_group_name_Hall '-C 2yc'\n",
       "-C 2yc",
       "_space_group_name_Hall",
       {},
       Centring::C},
      {"_space_group_IT_number 14\n_symmetry_Int_Tables_number 15\n",
       "14",
       "_space_group_IT_number",
       {},
       Centring::P},
      {"_symmetry_Int_Tables_number 229\n", "229", "_symmetry_Int_Tables_number", {}, Centring::I},
      {"loop_\n_space_group_symop_id\n_space_group_symop_operation_xyz\n1 x,y,z\n2 -x,y,-z\n"
       "3 x+1/2,y+1/2,z\n4 -x+1/2,y+1/2,-z\n",
       "",
       "_space_group_symop_operation_xyz",
       {"x,y,z", "-x,y,-z", "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z"},
       Centring::C},
      {"loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x+1/2, y+1/2, -z+1/2'\n",
       "",
       "_symmetry_equiv_pos_as_xyz",
       {"x, y, z", "-x+1/2, y+1/2, -z+1/2"},
       Centring::P},
      // An operator loop in a text field value is read as any value.
      {"_symmetry_space_group_name_H-M\n;\nF m -3 m\n;\n",
       "F m -3 m",
       "_symmetry_space_group_name_H-M",
       {},
       Centring::F},
      // Items in a save frame belong to the frame, not the block.
      {"save_frame\n_space_group_name_H-M_alt 'F m -3 m'\nsave_\n_space_group_name_H-M_alt 'A m a "
       "2'\n",
       "A m a 2",
       "_space_group_name_H-M_alt",
       {},
       Centring::A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    const std::vector<CellRecord> records = readAll(makeCifReader, "data_s\n" + kCell + c.items);
    ASSERT_EQ(records.size(), 1u);
    // A failure prints the reader's own message, which says why the block was not accepted.
    EXPECT_EQ(records[0].kind, RecordKind::cell) << records[0].message;
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(records[0].reported.has_value());
    EXPECT_EQ(records[0].reported->symbol, c.symbol);
    EXPECT_EQ(records[0].reported->source, c.source);
    EXPECT_EQ(records[0].reported->operators, c.operators);
    EXPECT_EQ(records[0].input.centring, c.centring);
  }
}

TEST(CifReader, ANumberThatLeavesTheCentringOpenIsAnError) {
  const std::vector<CellRecord> records =
      readAll(makeCifReader, "data_n\n" + kCell + "_space_group_IT_number 15\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, RecordKind::readError);
  EXPECT_EQ(records[0].message,
            "_space_group_IT_number \"15\": the number leaves open which face or body is centred "
            "in the setting of the cell (give the Hermann-Mauguin symbol)");
  // The group as stated stays with the record.
  ASSERT_TRUE(records[0].reported.has_value());
  EXPECT_EQ(records[0].reported->symbol, "15");
}

TEST(CifReader, MmcifSymmetryAndThePlaceholderCell) {
  const std::string cell =
      "data_1ABC\n_cell.length_a 1\n_cell.length_b 1\n_cell.length_c 1\n_cell.angle_alpha 90\n"
      "_cell.angle_beta 90\n_cell.angle_gamma 90\n";
  expectRecords(readAll(makeCifReader, cell + "_symmetry.space_group_name_H-M 'P 1'\n"),
                {{RecordKind::skipped, "1ABC", "cells:1",
                  "the 1 A P 1 placeholder cell of an entry without a crystal lattice"}});
  // An ordinary cell in the same notation, whose symbol comes from _space_group.name_H-M_full. It
  // makes sure that this item is accepted as a source and named as such.
  const std::vector<CellRecord> records = readAll(
      makeCifReader,
      "data_2XYZ\n_cell.length_a 50\n_cell.length_b 60\n_cell.length_c 70\n_cell.angle_alpha 90\n"
      "_cell.angle_beta 90\n_cell.angle_gamma 90\n_space_group.name_H-M_full 'C 2 2 21'\n");
  ASSERT_EQ(records.size(), 1u);
  ASSERT_TRUE(records[0].reported.has_value());
  EXPECT_EQ(records[0].reported->symbol, "C 2 2 21");
  EXPECT_EQ(records[0].reported->source, "_space_group.name_H-M_full");
  EXPECT_EQ(records[0].input.centring, Centring::C);
}

}  // namespace
}  // namespace durnix::formats

namespace durnix::formats {
namespace {

TEST(CifReader, ALineOverTheLimitFailsItsBlockUnlessNoRecordNeedsIt) {
  const std::string cell =
      "_cell_length_a 10\n_cell_length_b 11\n_cell_length_c 12\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 100\n_cell_angle_gamma 90\n_space_group_name_H-M_alt 'P 1'\n";
  // One character more than a line may have, the smallest length that must be refused. The
  // parentheses matter: in braces, the two arguments would be taken as a list of characters.
  const std::string longLine(LineSource::kMaxLine + 1, 'x');
  // In a text field of an item no record needs (an embedded reflection file), it is passed
  // over.
  expectRecords(readAll(makeCifReader, "data_a\n" + cell + "_shelx_hkl_file\n;\n" + longLine +
                                           "\n;\ndata_b\n" + cell),
                {{RecordKind::cell, "a", "cells:1", ""}, {RecordKind::cell, "b", "cells:13", ""}});
  // Elsewhere the block fails, and the next block is read.
  expectRecords(
      readAll(makeCifReader, "data_a\n_journal_name " + longLine + "\n" + cell + "data_b\n" + cell),
      {{RecordKind::readError, "a", "cells:1", "line 2 is longer than 16 MiB and is skipped"},
       {RecordKind::cell, "b", "cells:10", ""}});
}

}  // namespace
}  // namespace durnix::formats
