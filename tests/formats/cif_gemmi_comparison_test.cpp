// The CIF reader against gemmi's CIF parser as an independent oracle: random documents of
// valid syntax (items and loops, every kind of value, comments, text fields that hold lines
// like block headers, save frames) give the same blocks, cells and space-group symbols.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "formats/gemmi_cif_oracle.h"
#include "formats/number_text.h"
#include "formats/reader_support.h"

namespace durnix::formats {
namespace {

// The order is fixed: block() writes lengths for indexes 0 to 2 and angles for 3 to 5, and the
// test compares parameters by the same index.
const char* const kCellTags[] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                 "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
// Every symbol contains a blank, so value() never writes one without quotes or a text field. The
// pick(0, 7) in block() must follow the number of entries.
const char* const kSymbols[] = {"P 1 21/c 1", "C 1 2/c 1", "F m -3 m", "I 41/a",
                                "R -3 c :H",  "P -1",      "A m a 2",  "P 43 21 2"};

// Writes random CIF text whose syntax is valid by construction. The random state and the serial
// number carry on from one document to the next, so the seed and the number of calls so far
// determine what comes out. The standard fixes the engine but not the distributions, so another
// standard library may produce other documents from the same seed.
class DocumentWriter {
 public:
  explicit DocumentWriter(unsigned seed) : random_(seed) {}

  std::string document() {
    std::string text;
    if (chance(0.3)) text += "#\\#CIF_1.1\n# a comment before the blocks\n";
    const int blocks = pick(1, 4);
    for (int b = 0; b < blocks; ++b) block(text, b);
    return text;
  }

 private:
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  // Both ends are included, so an upper bound must be the last index of an array and not its size.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // A value as one of the kinds a CIF writes, holding `content` (which has no blanks unless
  // it is quoted).
  std::string value(const std::string& content, bool mayBeTextField = true) {
    // The kind is only a first choice, and content that it cannot hold moves on to the next one.
    // "P 1 21/c 1" with kind 0 has blanks, so it fails the first test and is written in single
    // quotes. The content must not be empty because front() is called on it.
    const int kind = pick(0, mayBeTextField ? 3 : 2);
    if (kind == 0 && content.find(' ') == std::string::npos && content.front() != '_' &&
        content.front() != '\'' && content.front() != '"' && content.front() != '#' &&
        content.front() != ';' && content.front() != '$') {
      return content;
    }
    // In CIF a quote closes a string only when white space follows it. That is why the search is
    // for a quote and a blank: 'it's z' is valid as it stands.
    if (kind <= 1 && content.find("' ") == std::string::npos) return "'" + content + "'";
    if (kind <= 2 && content.find("\" ") == std::string::npos) return "\"" + content + "\"";
    // The semicolons of a text field must be the first character of their lines, so both are
    // written after a line break.
    return "\n;" + content + "\n;";
  }

  std::string noise() {
    static const char* const kWords[] = {"x", "it's", "a\"b", "O1",      "0.25(3)", "?",
                                         ".", "C(2)", "#no",  "data_in", "loop_x",  "-1"};
    std::string word = kWords[pick(0, 11)];
    // Without quotes these would start a comment, a new block or a loop instead of being values.
    if (word == "#no" || word == "data_in" || word == "loop_x") return "'" + word + "'";
    // The added " z" puts a blank in the value, which forces quotes around the inner quote. Text
    // fields are switched off, so the word stays on its line.
    return word == "it's" || word == "a\"b" ? value(word + " z", false) : word;
  }

  void otherItems(std::string& text) {
    const int count = pick(0, 3);
    for (int i = 0; i < count; ++i) {
      const int kind = pick(0, 4);
      if (kind == 0) {
        text += "# a comment with data_fake and 'quotes\n";
      } else if (kind == 1) {
        // A reader that looked at lines without tracking text fields would see a new block and a
        // cell length of 99 here. The serial number keeps tags distinct, as CIF forbids the same
        // item twice in a block.
        text += "_publ_section_comment" + std::to_string(serial_++) +
                "\n;\nA text field\ndata_not_a_block\n_cell_length_a 99\n;\n";
      } else if (kind == 2) {
        const int columns = pick(1, 3);
        text += "loop_\n";
        for (int c = 0; c < columns; ++c) {
          text += "_atom_site_col" + std::to_string(serial_) + "_" + std::to_string(c) + "\n";
        }
        ++serial_;
        const int rows = pick(1, 4);
        // The count is a multiple of the columns, as a loop needs. Line breaks come after every
        // second value whatever the number of columns, because CIF counts values and not lines.
        for (int r = 0; r < rows * columns; ++r) text += noise() + (r % 2 ? "\n" : " ");
        text += "\n";
      } else if (kind == 3) {
        // The cell length belongs to the save frame and not to the block around it, so the 77 must
        // never reach a record.
        text += "save_frame" + std::to_string(serial_++) + "\n_cell_length_a 77\nsave_\n";
      } else {
        text += "_journal_item" + std::to_string(serial_++) + " " + noise() + "\n";
      }
    }
  }

  void block(std::string& text, int b) {
    text += "data_block" + std::to_string(b) + (chance(0.5) ? "\n" : "  # header\n");
    otherItems(text);
    const bool withCell = chance(0.8);
    std::vector<int> order = {0, 1, 2, 3, 4, 5};
    // CIF items may come in any order. In the loop form the tags and the values both follow this
    // one shuffled order, which keeps each value under its tag.
    std::shuffle(order.begin(), order.end(), random_);
    if (withCell) {
      const bool inLoop = chance(0.2);
      if (inLoop) {
        text += "loop_\n";
        for (int k : order) text += std::string(kCellTags[k]) + "\n";
      }
      for (int k : order) {
        // The decimals are not padded with zeros: picks of 12, 7 and 3 give "12.7(3)", where the 3
        // is the standard uncertainty. Angles are whole numbers without one.
        const std::string number =
            k < 3 ? std::to_string(pick(3, 40)) + "." + std::to_string(pick(0, 999)) +
                        (chance(0.5) ? "(" + std::to_string(pick(1, 9)) + ")" : "")
                  : std::to_string(pick(60, 120));
        if (inLoop) {
          text += value(number) + "\n";
        } else {
          text += std::string(kCellTags[k]) + (chance(0.5) ? " " : "\n") + value(number) + "\n";
        }
        // Other items may stand between cell items, but inside a loop they would break up its row
        // of values.
        if (!inLoop && chance(0.2)) otherItems(text);
      }
    }
    if (chance(0.9)) {
      text += std::string(chance(0.5) ? "_space_group_name_H-M_alt"
                                      : "_symmetry_space_group_name_H-M") +
              " " + value(kSymbols[pick(0, 7)]) + "\n";
    }
    otherItems(text);
    text += "\n";
  }

  std::mt19937 random_;
  int serial_ = 0;
};

TEST(CifReaderAgainstGemmi, TheSameBlocksCellsAndSymbols) {
  // The fixed seed makes a failure repeatable, and the trace below prints the whole document that
  // caused it.
  DocumentWriter writer(20261220);
  // Counts the blocks that were really compared. About 400 * 2.5 * 0.8 * 0.9 = 720 are to be
  // expected, so the minimum of 200 at the end leaves ample room and still catches a test that
  // compares almost nothing.
  size_t cells = 0;
  for (int n = 0; n < 400; ++n) {
    const std::string text = writer.document();
    SCOPED_TRACE(text);
    std::vector<test::OracleBlock> blocks;
    try {
      blocks = test::gemmiBlocks(text);
    } catch (const std::exception& error) {
      // A refusal by gemmi means that DocumentWriter broke the syntax, so it fails the test
      // instead of skipping the document.
      FAIL() << "gemmi refuses the document: " << error.what();
    }
    const std::vector<CellRecord> records = test::readAll(makeCifReader, text);
    ASSERT_EQ(records.size(), blocks.size());
    for (size_t b = 0; b < records.size(); ++b) {
      const test::OracleBlock& block = blocks[b];
      const CellRecord& record = records[b];
      EXPECT_EQ(record.id, block.name);
      // The missing cell is checked before the missing symbol: a block with neither is skipped,
      // while a block with a cell but no symbol is a read error.
      if (block.cell.empty()) {
        // The generator writes all six items or none.
        EXPECT_EQ(record.kind, RecordKind::skipped) << record.message;
        continue;
      }
      if (block.symbol.empty()) {
        EXPECT_EQ(record.kind, RecordKind::readError);
        continue;
      }
      ASSERT_EQ(record.kind, RecordKind::cell) << record.message;
      ++cells;
      ASSERT_EQ(block.cell.size(), 6u);
      for (size_t k = 0; k < 6; ++k) {
        // The oracle hands over the text of the value, uncertainty included, so "12.7(3)" has to
        // be parsed to 12.7. The cast rounds it to float as in the record, which allows an exact
        // comparison.
        const std::optional<MeasuredNumber> number = parseMeasured(block.cell[k]);
        ASSERT_TRUE(number.has_value());
        EXPECT_EQ(parameter(record.input.cell, k), static_cast<float>(number->value));
      }
      ASSERT_TRUE(record.reported.has_value());
      EXPECT_EQ(record.reported->symbol, block.symbol);
    }
  }
  // The documents hold cells enough to compare.
  EXPECT_GT(cells, 200u);
}

}  // namespace
}  // namespace durnix::formats
