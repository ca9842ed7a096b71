// Pieces of every output format: numbers in their shortest form, texts from files made safe.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace durnix::batch {

// A number that is not finite reached a writer: no format may show it.
class NonFiniteNumber : public std::runtime_error {
 public:
  NonFiniteNumber() : std::runtime_error("the analysis gave a number that is not finite") {}
};

// `value` itself; throws NonFiniteNumber for an infinity or a NaN.
float checkedFinite(float value);

// Appends the shortest decimal form that reads back to the same single-precision value
// ("8.607", "90", "1e+30", "-0.5"); throws NonFiniteNumber for a value that is not finite.
void appendShortest(std::string& out, float value);

// How control characters of a text from a file are written.
enum class Controls { keep, replace };

// Appends `text` with every byte sequence that is not valid UTF-8 replaced by U+FFFD, and with
// C0 control characters and DEL either kept or also replaced by U+FFFD.
void appendValidUtf8(std::string& out, std::string_view text, Controls controls);

// Appends `text` as a JSON string: quotes, backslashes and control characters escaped,
// invalid UTF-8 replaced by U+FFFD.
void appendJsonString(std::string& out, std::string_view text);

// Appends `text` as a CSV field (RFC 4180): in double quotes, quotes doubled, when it holds a
// comma, a quote, a control character or a leading or trailing blank; invalid UTF-8 replaced.
void appendCsvField(std::string& out, std::string_view text);

}  // namespace durnix::batch
