// The items of a Durnix data file, as every program that reads one cuts it.
#include "pictures/list_items.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace durnix {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// After a field: blanks, then at most one comma or one line end.
size_t afterSeparator(std::string_view text, size_t position) {
  while (position < text.size() && isListBlank(text[position])) ++position;
  if (position < text.size() && text[position] == ',') return position + 1;
  // A line end is taken only when no comma was: in "90,\n" the LF stays for nextListField to skip,
  // so it adds no empty field.
  if (position < text.size() && isListLineEnd(text[position])) {
    if (text[position] == '\r' && position + 1 < text.size() && text[position + 1] == '\n') {
      ++position;
    }
    return position + 1;
  }
  // Blanks alone separate too: in "8.6 9.1" the next field starts at the 9.
  return position;
}

}  // namespace

size_t nextListField(std::string_view text, size_t position) {
  // Commas are not skipped, since one found here marks an empty field.
  while (position < text.size() && (isListBlank(text[position]) || isListLineEnd(text[position]))) {
    ++position;
  }
  return position;
}

ListField numericListField(std::string_view text, size_t position) {
  size_t end = position;
  // In "8.6,,90" the field at position 4 stops at once: empty text, end 4, next 5.
  while (end < text.size() && text[end] != ',' && !isListBlank(text[end]) &&
         !isListLineEnd(text[end])) {
    ++end;
  }
  return ListField{text.substr(position, end - position), end, afterSeparator(text, end)};
}

ListField textListField(std::string_view text, size_t position) {
  if (position < text.size() && text[position] == '"') {
    // The closing quote, or the line end when it is missing: a quoted field never runs on
    // into the next line.
    size_t close = position + 1;
    while (close < text.size() && text[close] != '"' && !isListLineEnd(text[close])) ++close;
    // A closing quote is stepped over, but a line end is left for afterSeparator to take as the
    // separator.
    const size_t after = close < text.size() && text[close] == '"' ? close + 1 : close;
    return ListField{text.substr(position + 1, close - position - 1), close,
                     afterSeparator(text, after)};
  }
  size_t end = position;
  while (end < text.size() && text[end] != ',' && !isListLineEnd(text[end])) ++end;
  // Blanks inside an unquoted symbol stay; `end` still marks the comma or line end, not the
  // trimmed text.
  size_t last = end;
  while (last > position && isListBlank(text[last - 1])) --last;
  return ListField{text.substr(position, last - position), end, afterSeparator(text, end)};
}

double leadingNumber(std::string_view item) {
  size_t i = 0;
  while (i < item.size() && isListBlank(item[i])) ++i;
  const size_t start = i;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
  // Digits on both sides of the point count together, so ".5" and "5." are numbers while "-" and
  // "." give 0.
  size_t digits = 0;
  while (i < item.size() && isDigit(item[i])) ++i, ++digits;
  if (i < item.size() && item[i] == '.') {
    ++i;
    while (i < item.size() && isDigit(item[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  // The exponent is taken only once a digit follows it: "8.6e+" ends after 8.6.
  size_t end = i;
  if (i < item.size() && (item[i] == 'e' || item[i] == 'E')) {
    size_t j = i + 1;
    if (j < item.size() && (item[j] == '+' || item[j] == '-')) ++j;
    if (j < item.size() && isDigit(item[j])) {
      while (j < item.size() && isDigit(item[j])) ++j;
      end = j;
    }
  }
  // strtod needs a terminated string, which a view does not promise; the copy also confines it to
  // the characters accepted above, so "0x1F" gives 0.
  const std::string number(item.substr(start, end - start));
  const double value = std::strtod(number.c_str(), nullptr);
  // The range is tested in single precision, but the value returned keeps its double precision.
  if (!std::isfinite(static_cast<float>(value))) return 0.0;
  return value;
}

}  // namespace durnix
