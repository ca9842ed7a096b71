// Free-format list input: the items of a typed line or of the command-line data file.
#include "console/list_input.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace durnix {
namespace {

// Cuts input into items in two ways. Typed lines go through splitItems(), on which lineNumbers()
// and lineText() build. DataFileReader instead walks its text with position_: it skips to an item,
// cuts it with a list-field function and moves on to the field's next. Numbers from both ways are
// read by leadingNumber().
bool isBlank(char c) { return isListBlank(c); }

std::string trimmedRight(std::string text) {
  while (!text.empty() && isBlank(text.back())) text.pop_back();
  return text;
}

}  // namespace

std::vector<std::string> splitItems(std::string_view line) {
  std::vector<std::string> items;
  size_t i = 0;
  while (true) {
    while (i < line.size() && isBlank(line[i])) ++i;
    std::string item;
    if (i < line.size() && line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      item = std::string(line.substr(
          i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
      // An unclosed quote takes the rest of the line, commas included. After a closed one,
      // whatever stands before the next comma is dropped: "a,b" x,c gives a,b and c.
      i = close == std::string_view::npos ? line.size() : close + 1;
      const size_t comma = line.find(',', i);
      i = comma == std::string_view::npos ? line.size() : comma;
    } else {
      const size_t comma = line.find(',', i);
      item = trimmedRight(std::string(
          line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i)));
      i = comma == std::string_view::npos ? line.size() : comma;
    }
    items.push_back(item);
    // Tested before the comma is stepped over, so a comma at the end still yields a last empty
    // item: a, gives two items.
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  return items;
}

std::vector<double> lineNumbers(std::string_view line, size_t count) {
  const std::vector<std::string> items = splitItems(line);
  std::vector<double> numbers(count, 0.0);
  for (size_t k = 0; k < count && k < items.size(); ++k) numbers[k] = leadingNumber(items[k]);
  return numbers;
}

// front() needs an item, and splitItems() pushes one even for an empty line.
std::string lineText(std::string_view line) { return splitItems(line).front(); }

bool DataFileReader::skipToItem() {
  position_ = nextListField(text_, position_);
  return position_ < text_.size();
}

std::optional<double> DataFileReader::nextNumber() {
  // Cleared first, so a read that finds no item does not keep the previous item's flag.
  lastItemCut_ = false;
  if (!skipToItem()) return std::nullopt;
  const ListField field = numericListField(text_, position_);
  endItem(field.end);
  position_ = field.next;
  return leadingNumber(field.text);
}

std::optional<std::string> DataFileReader::nextText() {
  lastItemCut_ = false;
  if (!skipToItem()) return std::nullopt;
  const ListField field = textListField(text_, position_);
  endItem(field.end);
  position_ = field.next;
  return std::string(field.text);
}

}  // namespace durnix
