// Fuzz target: the list input of typed lines and of the command-line data file, on any bytes.
//
// The whole input is read as a typed line (leadingNumber, splitItems, lineNumbers, lineText)
// and, less its first byte, as a data file. The first byte's low seven bits choose, call by
// call, whether the data file reader is asked for a number (0) or a text (1), cycling through
// them until the file ends; its high bit marks the contents as the first part of a longer
// file.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/list_input.h"
#include "console/program_exit.h"
#include "fuzz_check.h"

namespace {

using durnix::fuzz::check;
using durnix::fuzz::fail;

// List input gives only finite numbers within the single-precision range.
void checkNumber(double value, const char* where) {
  if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(FLT_MAX)) {
    fail(std::string(where) + " gave " + std::to_string(value));
  }
}

void checkLeadingNumber(std::string_view item) {
  const double value = durnix::leadingNumber(item);
  checkNumber(value, "leadingNumber");
  // Leading blanks are skipped, and what follows the number does not change it.
  const std::string blanked = " \t" + std::string(item);
  check(durnix::leadingNumber(blanked) == value, "leadingNumber: leading blanks count");
  const std::string followed = std::string(item) + ",1";
  check(durnix::leadingNumber(followed) == value, "leadingNumber: a following comma counts");
}

void checkTypedLine(std::string_view line) {
  checkLeadingNumber(line);
  const std::vector<std::string> items = durnix::splitItems(line);
  check(!items.empty(), "splitItems: no item");
  size_t commas = 0;
  for (char c : line) commas += c == ',' ? 1 : 0;
  check(items.size() <= commas + 1, "splitItems: more items than commas allow");
  size_t length = 0;
  for (const std::string& item : items) {
    length += item.size();
    checkLeadingNumber(item);
  }
  check(length <= line.size(), "splitItems: items longer than the line");
  check(durnix::lineText(line) == items.front(), "lineText: not the first item");

  const size_t count = items.size() + 2;
  const std::vector<double> numbers = durnix::lineNumbers(line, count);
  check(numbers.size() == count, "lineNumbers: not the count asked for");
  for (size_t k = 0; k < count; ++k) {
    checkNumber(numbers[k], "lineNumbers");
    if (k >= items.size()) check(numbers[k] == 0, "lineNumbers: a missing item is not 0");
  }
}

void checkDataFile(uint8_t pattern, std::string contents) {
  const size_t size = contents.size();
  const bool truncated = (pattern & 0x80) != 0;
  durnix::DataFileReader reader(std::move(contents), truncated);
  check(reader.truncated() == truncated, "DataFileReader: truncated() not as given");
  // Each item takes at least one byte of the file, so the file's end comes within `size`
  // items; once it has come, it stays.
  for (size_t call = 0;; ++call) {
    check(call <= size, "DataFileReader: more items than bytes");
    const bool text = ((pattern >> (call % 7)) & 1) != 0;
    if (text) {
      const std::optional<std::string> item = reader.nextText();
      if (!item) break;
      check(item->size() <= size, "DataFileReader: a text longer than the file");
    } else {
      const std::optional<double> item = reader.nextNumber();
      if (!item) break;
      checkNumber(*item, "DataFileReader::nextNumber");
    }
    // Only the first part of a longer file can cut an item.
    check(truncated || !reader.lastItemCut(), "DataFileReader: an item cut in a whole file");
  }
  check(!reader.nextNumber() && !reader.nextText(), "DataFileReader: items after the end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    checkTypedLine(bytes);
    if (size > 0) checkDataFile(data[0], std::string(bytes.substr(1)));
  } catch (const durnix::FatalError& error) {
    if (!durnix::fuzz::isErrorNumber(error.number())) {
      fail("FatalError with the unknown number " + std::to_string(error.number()));
    }
    check(error.what()[0] != '\0', "FatalError without a message");
  }
  return 0;
}
