// gemmi's CIF parser as an oracle for the CIF reader's tests.
#include "formats/gemmi_cif_oracle.h"

#include <gemmi/cif.hpp>

namespace durnix::formats::test {

std::vector<OracleBlock> gemmiBlocks(const std::string& text) {
  namespace cif = gemmi::cif;
  cif::Document document = cif::read_string(text);
  static const char* const kCellTags[] = {"_cell_length_a",   "_cell_length_b",
                                          "_cell_length_c",   "_cell_angle_alpha",
                                          "_cell_angle_beta", "_cell_angle_gamma"};
  std::vector<OracleBlock> blocks;
  for (cif::Block& block : document.blocks) {
    // The reference stays valid while it is used, because blocks grows only here, once per turn of
    // the loop.
    OracleBlock& out = blocks.emplace_back();
    out.name = block.name;
    for (const char* tag : kCellTags) {
      cif::Column column = block.find_values(tag);
      // find_values() also finds a tag inside a loop, and the first row is taken. An absent tag is
      // passed over without a filler, so out.cell holds fewer than six strings when items are
      // missing. as_string() removes the quotes.
      if (column && column.length() > 0) out.cell.push_back(cif::as_string(column[0]));
    }
    for (const char* tag : {"_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M"}) {
      cif::Column column = block.find_values(tag);
      if (column && column.length() > 0) out.symbol = cif::as_string(column[0]);
    }
  }
  return blocks;
}

}  // namespace durnix::formats::test
