// gemmi's CIF parser as an oracle for the CIF reader's tests, behind a header of the standard
// library only (gemmi's CIF headers compile under clang only as C++17, the tree's headers only
// as C++20).
#pragma once

#include <string>
#include <vector>

namespace durnix::formats::test {

struct OracleBlock {
  std::string name;
  std::vector<std::string> cell;  // the six cell items' first values as strings; empty: none
  std::string symbol;             // the first H-M item's first value, as a string
};

// The blocks of `text` as gemmi reads them; throws std::runtime_error when it refuses them.
std::vector<OracleBlock> gemmiBlocks(const std::string& text);

}  // namespace durnix::formats::test
