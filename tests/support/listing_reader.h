// Reading listing files in tests: lines ending in CR LF, and result blocks cut into parts.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/scratch_directory.h"

namespace durnix::test_support {

// The lines of a listing file. Every line must end with CR LF; a line feed or carriage
// return anywhere else is reported.
inline std::vector<std::string> listingLines(const std::filesystem::path& path) {
  const std::string contents = readFile(path);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size()) {
    const size_t end = contents.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the listing ends without CR LF: \"" << contents.substr(start) << "\"";
      break;
    }
    std::string line = contents.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) {
      ADD_FAILURE() << "a lone CR or LF inside line " << lines.size() + 1 << ": " << line;
    }
    lines.push_back(std::move(line));
    start = end + 2;
  }
  return lines;
}

// The lines that `writeTo` writes to a listing file of its own.
template <typename Writer>
std::vector<std::string> writtenLines(Writer writeTo) {
  ScratchDirectory directory;
  const std::filesystem::path path = directory.path() / "written.lis";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    ADD_FAILURE() << "cannot create " << path;
    return {};
  }
  {
    ListingFile listing(file, "written.lis");
    writeTo(listing);
  }
  return listingLines(path);
}

// One result block of the listing, cut into its parts.
struct ListingBlock {
  std::vector<std::string> lines;  // all lines of the block
  std::string userMatrix;          // " X = (" line, or empty
  std::string test;                // "TEST: " line, or empty
  std::vector<std::string> axisHeading, axisRows;
  std::vector<std::string> transformation;  // heading and three rows
  std::vector<std::string> cells;           // heading and three cell lines
  std::string storedMatrix;                 // stored-matrix line or empty
  std::vector<std::string> vectorList;      // title, underline and 13 lines
};

inline constexpr const char* kListingTitle =
    "    ======  Based on 2-Fold Axes of Reduced Lattice  ======";
inline constexpr const char* kVectorTitle =
    "     Short Reduced Cell Vector List Sorted on Length (Angstrom)";

// Cuts the listing into result blocks: optional user-matrix and test lines, the three axes
// heading lines, the axis rows up to an empty line, the transformation block, the cells, the
// stored-matrix line, the vector list and an empty line.
inline std::vector<ListingBlock> listingBlocks(const std::vector<std::string>& lines) {
  std::vector<ListingBlock> blocks;
  size_t k = 0;
  auto take = [&](ListingBlock& block) -> const std::string& {
    block.lines.push_back(k < lines.size() ? lines[k] : std::string());
    ++k;
    return block.lines.back();
  };
  while (k < lines.size()) {
    ListingBlock block;
    const size_t first = k;
    if (lines[k].rfind(" X = (", 0) == 0) block.userMatrix = take(block);
    if (k < lines.size() && lines[k].rfind("TEST: ", 0) == 0) block.test = take(block);
    if (k >= lines.size() || lines[k] != kListingTitle) {
      ADD_FAILURE() << "line " << k + 1 << " should start the axes table: \""
                    << (k < lines.size() ? lines[k] : "") << "\"";
      return blocks;
    }
    for (int i = 0; i < 3; ++i) block.axisHeading.push_back(take(block));
    while (k < lines.size() && !lines[k].empty()) block.axisRows.push_back(take(block));
    EXPECT_EQ(take(block), "") << "the empty line after the axis rows, line " << k;
    for (int i = 0; i < 4; ++i) block.transformation.push_back(take(block));
    for (int i = 0; i < 4; ++i) block.cells.push_back(take(block));
    block.storedMatrix = take(block);
    for (int i = 0; i < 15; ++i) block.vectorList.push_back(take(block));
    EXPECT_EQ(take(block), "") << "the empty line that ends the block starting at line "
                               << first + 1;
    blocks.push_back(std::move(block));
  }
  return blocks;
}

}  // namespace durnix::test_support
