// Free-format list input: the items of a typed line or of the command-line data file.
#include "console/list_input.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace durnix {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

std::string trimmedRight(std::string text) {
  while (!text.empty() && isBlank(text.back())) text.pop_back();
  return text;
}

}  // namespace

double leadingNumber(std::string_view item) {
  size_t i = 0;
  while (i < item.size() && isBlank(item[i])) ++i;
  const size_t start = i;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
  size_t digits = 0;
  while (i < item.size() && isDigit(item[i])) ++i, ++digits;
  if (i < item.size() && item[i] == '.') {
    ++i;
    while (i < item.size() && isDigit(item[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  size_t end = i;
  if (i < item.size() && (item[i] == 'e' || item[i] == 'E')) {
    size_t j = i + 1;
    if (j < item.size() && (item[j] == '+' || item[j] == '-')) ++j;
    if (j < item.size() && isDigit(item[j])) {
      while (j < item.size() && isDigit(item[j])) ++j;
      end = j;
    }
  }
  const std::string number(item.substr(start, end - start));
  const double value = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(static_cast<float>(value))) return 0.0;
  return value;
}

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

std::string lineText(std::string_view line) { return splitItems(line).front(); }

bool DataFileReader::skipToItem() {
  while (position_ < text_.size() && (isBlank(text_[position_]) || isLineEnd(text_[position_]))) {
    ++position_;
  }
  return position_ < text_.size();
}

// After an item: blanks, then at most one comma or one line end.
void DataFileReader::skipSeparator() {
  while (position_ < text_.size() && isBlank(text_[position_])) ++position_;
  if (position_ < text_.size() && text_[position_] == ',') {
    ++position_;
  } else if (position_ < text_.size() && isLineEnd(text_[position_])) {
    if (text_[position_] == '\r' && position_ + 1 < text_.size() && text_[position_ + 1] == '\n') {
      ++position_;
    }
    ++position_;
  }
}

std::optional<double> DataFileReader::nextNumber() {
  lastItemCut_ = false;
  if (!skipToItem()) return std::nullopt;
  const size_t start = position_;
  while (position_ < text_.size() && text_[position_] != ',' && !isBlank(text_[position_]) &&
         !isLineEnd(text_[position_])) {
    ++position_;
  }
  endItem(position_);
  const double value = leadingNumber(std::string_view(text_).substr(start, position_ - start));
  skipSeparator();
  return value;
}

std::optional<std::string> DataFileReader::nextText() {
  lastItemCut_ = false;
  if (!skipToItem()) return std::nullopt;
  std::string item;
  if (text_[position_] == '"') {
    // The closing quote, or the line end when it is missing: a quoted item never runs on
    // into the next line.
    const size_t close = text_.find_first_of("\"\r\n", position_ + 1);
    const size_t end = close == std::string::npos ? text_.size() : close;
    item = text_.substr(position_ + 1, end - position_ - 1);
    endItem(end);
    position_ = end < text_.size() && text_[end] == '"' ? end + 1 : end;
  } else {
    const size_t start = position_;
    while (position_ < text_.size() && text_[position_] != ',' && !isLineEnd(text_[position_])) {
      ++position_;
    }
    endItem(position_);
    item = trimmedRight(text_.substr(start, position_ - start));
  }
  skipSeparator();
  return item;
}

}  // namespace durnix
