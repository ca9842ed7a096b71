// Free-format list input: the items of a typed line or of the command-line data file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/list_items.h"

namespace durnix {

// Splits a typed line into items at commas; a text item may be enclosed in double quotes, in
// which case commas inside it do not split. Leading blanks of each item are removed, and so
// are trailing blanks of an unquoted item.
std::vector<std::string> splitItems(std::string_view line);

// The numeric items of a typed line: the first `count` items, each read with leadingNumber;
// missing items read as 0.
std::vector<double> lineNumbers(std::string_view line, size_t count);

// The first text item of a typed line ("" for an empty line).
std::string lineText(std::string_view line);

// Reads the command-line data file item by item, cut as every reader of a data file cuts it
// (pictures/list_items.h); a numeric item's value is its leadingNumber, as for typed lines.
class DataFileReader {
 public:
  // `truncated`: the contents are only the first part of a longer file.
  explicit DataFileReader(std::string contents, bool truncated = false)
      : text_(std::move(contents)), truncated_(truncated) {}
  // Empty when the contents end before the item starts.
  std::optional<double> nextNumber();
  std::optional<std::string> nextText();

  bool truncated() const { return truncated_; }
  // True when the last item read runs up to the end of truncated contents, with nothing to
  // end it: the file may go on with more of the same item.
  bool lastItemCut() const { return lastItemCut_; }

 private:
  bool skipToItem();
  // Records whether the item that ends at `end` has been cut.
  void endItem(size_t end) { lastItemCut_ = truncated_ && end >= text_.size(); }

  std::string text_;
  bool truncated_;
  size_t position_ = 0;
  bool lastItemCut_ = false;
};

}  // namespace durnix
