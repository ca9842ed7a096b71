// Fields of the input files: numbers with an optional standard uncertainty in brackets, and
// the text helpers the readers share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/record.h"

namespace durnix::formats {

struct MeasuredNumber {
  double value = 0;
  double su = -1;  // the standard uncertainty in the value's units; negative: none given
};

// A whole text that is a plain decimal number: an optional sign, digits with an optional
// point, an optional exponent, and optionally the uncertainty of the last digits in brackets
// right after the digits or after the exponent: "8.607(3)" is 8.607 with su 0.003 and
// "1.5e2(3)" is 150 with su 30. "inf", "nan", hexadecimal numbers and blanks are not numbers.
std::optional<MeasuredNumber> parseMeasured(std::string_view text);

// Reads parameter k (0..5) of the record's cell and its uncertainty from `text`, stored in
// single precision. On a text that is no number, or a value beyond the single-precision
// range, the record fails with `label` (by default the parameter's name) and the text, and
// false is returned.
bool readParameter(CellRecord& record, size_t k, std::string_view text,
                   std::string_view label = {});

// `text` in double quotes for a message, cut after 40 bytes.
std::string quotedForMessage(std::string_view text);

// Removes blanks, tabs and carriage returns at both ends.
std::string_view trimmed(std::string_view text);

// Equal under ASCII case folding.
bool equalNoCase(std::string_view x, std::string_view y);
bool startsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace durnix::formats
