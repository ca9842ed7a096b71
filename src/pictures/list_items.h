// The items of a Durnix data file, as every program that reads one cuts it: the data file's
// format defined once. A file holds fields separated by commas, blanks or line ends: a numeric
// field ends at a comma, a blank or a line end; a text field (the lattice symbol) ends at a
// comma or a line end, or is enclosed in double quotes, a missing closing quote ending it at
// the line end. After a field come blanks and at most one comma or one line end, so ",," holds
// an empty field but a line end after a comma does not.
//
// What a numeric field's text means is the reading program's: the console program takes the
// longest leading part that forms a number (leadingNumber, "8.6x" is 8.6, as its line entry
// reads typed numbers), the batch program wants the whole field to be a number and makes an
// error record of any other (a screening run must not analyse a cell it has misread). A file
// whose fields are all numbers gives both the same cell.
#pragma once

#include <cstddef>
#include <string_view>

namespace durnix {

// Line ends are LF and CR (a CR LF pair is one line end); blanks are blank and tab.
constexpr bool isListBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool isListLineEnd(char c) { return c == '\n' || c == '\r'; }

// One field cut from a text.
struct ListField {
  std::string_view text;  // without quotes; an unquoted symbol without trailing blanks
  size_t end = 0;         // where the field's characters end in the text (a closing quote's place)
  size_t next = 0;        // where the next field may start: after the separator
};

// The position of the next field's first character from `position` on, across blanks and
// line ends; the text's size when there is none.
size_t nextListField(std::string_view text, size_t position);
// The numeric field starting at `position`.
ListField numericListField(std::string_view text, size_t position);
// The text field starting at `position`.
ListField textListField(std::string_view text, size_t position);

// The value of the longest leading part of `item` (after leading blanks) that forms a decimal
// number, or 0 when there is none. Only plain decimal numbers count, with an optional sign, an
// optional point and an optional exponent: "inf", "nan" and hexadecimal numbers are not
// numbers here. A number beyond the single-precision range also reads as 0.
double leadingNumber(std::string_view item);

}  // namespace durnix
