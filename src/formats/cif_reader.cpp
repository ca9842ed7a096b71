// CIF and mmCIF files: one record for every data block, read with gemmi's CIF parser.
//
// The file is cut into its data blocks line by line (a line starting with "data_" outside a
// text field starts a block) and each block is parsed on its own, so that a file of many
// blocks is read in the memory of its largest block.
#include <array>
#include <gemmi/cif.hpp>
#include <string>
#include <vector>

#include "formats/centring_symbol.h"
#include "formats/number_text.h"
#include "formats/readers.h"

namespace durnix::formats {
namespace {

namespace cif = gemmi::cif;

// The cell items of the two dictionaries, in the order of CellParameters.
constexpr std::array<const char*, 6> kCoreCellTags = {"_cell_length_a",   "_cell_length_b",
                                                      "_cell_length_c",   "_cell_angle_alpha",
                                                      "_cell_angle_beta", "_cell_angle_gamma"};
constexpr std::array<const char*, 6> kMmcifCellTags = {"_cell.length_a",   "_cell.length_b",
                                                       "_cell.length_c",   "_cell.angle_alpha",
                                                       "_cell.angle_beta", "_cell.angle_gamma"};
// The space-group items, in the order they are looked for: Hermann-Mauguin symbols first.
constexpr std::array<const char*, 8> kSpaceGroupTags = {
    "_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M",
    "_space_group.name_H-M_alt", "_symmetry.space_group_name_H-M",
    "_space_group_name_Hall",    "_symmetry_space_group_name_Hall",
    "_space_group.name_Hall",    "_symmetry.space_group_name_Hall"};

// A line that starts a data block (or the global block).
bool isBlockHeader(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  const std::string_view text = line.substr(start);
  return startsWithNoCase(text, "data_") || startsWithNoCase(text, "global_");
}

// The block name of a header line, for a record of a block that could not be parsed.
std::string_view blockNameOf(std::string_view line) {
  const std::string_view text = trimmed(line);
  if (!startsWithNoCase(text, "data_")) return {};
  const std::string_view name = text.substr(5);
  return name.substr(0, name.find_first_of(" \t"));
}

// The first value of an item (a pair or a loop column); null when the block lacks it.
const std::string* valueOf(cif::Block& block, const char* tag) {
  cif::Column column = block.find_values(tag);
  if (!column || column.length() == 0) return nullptr;
  return &column[0];
}

class CifReader final : public RecordReader {
 public:
  CifReader(LineSource& source, std::string fileName)
      : source_(source), fileName_(std::move(fileName)) {}

  bool next(CellRecord& record) override {
    while (handedOut_ == records_.size()) {
      if (!readChunk()) return false;
    }
    record = records_[handedOut_++];
    return true;
  }

 private:
  // Collects the lines up to the next block header and turns them into records. False at the
  // end of the file.
  bool readChunk() {
    records_.clear();
    handedOut_ = 0;
    chunk_.clear();
    size_t chunkLine = source_.lineNumber() + 1;
    size_t headerLine = 0;
    std::string_view headerName;
    if (!nextHeader_.empty()) {
      chunk_ = nextHeader_;
      chunk_ += '\n';
      chunkLine = headerLine = nextHeaderLine_;
      nextHeader_.clear();
    }
    std::string_view line;
    while (source_.next(line)) {
      if (!inTextField_ && isBlockHeader(line)) {
        if (headerLine != 0) {
          nextHeader_.assign(line);
          nextHeaderLine_ = source_.lineNumber();
          break;
        }
        headerLine = source_.lineNumber();
      }
      if (!line.empty() && line.front() == ';') inTextField_ = !inTextField_;
      chunk_.append(line);
      chunk_ += '\n';
    }
    if (headerLine == 0) {
      // Only comments and blanks after the last block, or no block at all.
      if (trimmedIsComment()) return false;
      headerLine = chunkLine;
    }
    const size_t headerOffset = headerLine - chunkLine;
    headerName = blockNameOf(lineOfChunk(headerOffset));
    parseChunk(chunkLine, headerLine, headerName);
    return true;
  }

  // True when the chunk holds nothing but blanks and comments.
  bool trimmedIsComment() const {
    size_t start = 0;
    while (start < chunk_.size()) {
      const size_t end = chunk_.find('\n', start);
      const std::string_view text = trimmed(std::string_view(chunk_).substr(start, end - start));
      if (!text.empty() && text.front() != '#') return false;
      start = end + 1;
    }
    return true;
  }

  std::string_view lineOfChunk(size_t offset) const {
    size_t start = 0;
    for (size_t k = 0; k < offset && start < chunk_.size(); ++k)
      start = chunk_.find('\n', start) + 1;
    const size_t end = chunk_.find('\n', start);
    return std::string_view(chunk_).substr(start, end - start);
  }

  void parseChunk(size_t chunkLine, size_t headerLine, std::string_view headerName) {
    cif::Document document;
    try {
      tao::pegtl::memory_input<> input(chunk_.data(), chunk_.size(), fileName_);
      cif::parse_input(document, input);
    } catch (const tao::pegtl::parse_error& error) {
      CellRecord& record = records_.emplace_back();
      record.id.assign(headerName);
      setPlace(record, fileName_, headerLine);
      // An error past the last byte is one of a file cut short (a block ends only at the
      // next block header, which a text field left open hides).
      const bool atEnd =
          error.positions().empty() || error.positions().front().byte >= chunk_.size();
      const std::string where =
          atEnd ? "the end of the file"
                : "line " + std::to_string(chunkLine + error.positions().front().line - 1);
      record.fail("CIF syntax error at " + where + ": " + std::string(error.message()));
      ++blocksSeen_;
      return;
    }
    for (cif::Block& block : document.blocks) {
      if (block.name.empty()) continue;  // the global block holds no cell
      ++blocksSeen_;
      CellRecord& record = records_.emplace_back();
      record.id = block.name;
      setPlace(record, fileName_, headerLine);
      readBlock(block, record);
    }
  }

  static void readBlock(cif::Block& block, CellRecord& record) {
    size_t core = 0, mmcif = 0;
    for (size_t k = 0; k < 6; ++k) {
      core += valueOf(block, kCoreCellTags[k]) != nullptr;
      mmcif += valueOf(block, kMmcifCellTags[k]) != nullptr;
    }
    if (core == 0 && mmcif == 0) {
      record.kind = RecordKind::skipped;
      record.message = "the block holds no cell";
      return;
    }
    const auto& tags = mmcif > core ? kMmcifCellTags : kCoreCellTags;
    for (size_t k = 0; k < 6; ++k) {
      const std::string* value = valueOf(block, tags[k]);
      if (value == nullptr) return record.fail(std::string("missing ") + tags[k]);
      if (value->empty() || cif::is_null(*value)) {
        return record.fail(std::string(tags[k]) + " has no value");
      }
      if (!readParameter(record, k, cif::as_string(*value), tags[k])) return;
    }
    for (const char* tag : kSpaceGroupTags) {
      const std::string* value = valueOf(block, tag);
      if (value == nullptr || value->empty() || cif::is_null(*value)) continue;
      const std::string symbol = cif::as_string(*value);
      if (const auto centring = centringOfSpaceGroup(symbol, record.input.cell)) {
        record.input.centring = *centring;
      } else {
        record.fail(std::string(tag) + " " + quotedForMessage(symbol) +
                    ": no lattice letter P, A, B, C, F, I, R or H");
      }
      return;
    }
    record.fail(mmcif > core ? "no space-group symbol (_symmetry.space_group_name_H-M)"
                             : "no space-group symbol (_space_group_name_H-M_alt or "
                               "_symmetry_space_group_name_H-M)");
  }

  LineSource& source_;
  std::string fileName_;
  std::string chunk_;
  std::string nextHeader_;
  size_t nextHeaderLine_ = 0;
  bool inTextField_ = false;
  size_t blocksSeen_ = 0;
  std::vector<CellRecord> records_;
  size_t handedOut_ = 0;
};

}  // namespace

std::unique_ptr<RecordReader> makeCifReader(LineSource& source, std::string fileName) {
  return std::make_unique<CifReader>(source, std::move(fileName));
}

}  // namespace durnix::formats
