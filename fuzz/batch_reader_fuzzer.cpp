// Fuzz target: one reader of the batch program (chosen at build time) on a file of any bytes.
//
// The reader takes every record of the file. Checked: the file's end comes within one record
// more than the file has bytes (a file without a cell gives one record that says so) and
// stays; nothing but an InputError (with its reason) stops the reader; every record has its
// place "file:line" (line 0 only for an empty file); a cell record holds six finite parameters
// and uncertainties that are finite or absent; a record without a cell says why.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/line_source.h"
#include "formats/readers.h"
#include "formats/record.h"
#include "fuzz_check.h"

#ifndef DURNIX_FUZZ_READER
#error "DURNIX_FUZZ_READER names the reader's factory, e.g. makeCifReader"
#endif

namespace {

using durnix::formats::CellRecord;
using durnix::formats::RecordKind;
using durnix::fuzz::check;
using durnix::fuzz::fail;

constexpr const char* kFileName = "fuzzed";

void checkRecord(const CellRecord& record, bool emptyFile) {
  const std::string prefix = std::string(kFileName) + ":";
  const bool lineZero = record.place == prefix + "0";
  if (record.place.rfind(prefix, 0) != 0 || record.place.size() == prefix.size() ||
      record.place.find_first_not_of("0123456789", prefix.size()) != std::string::npos ||
      (record.place[prefix.size()] == '0' && !(lineZero && emptyFile))) {
    fail("a record's place is not file:line: " + record.place);
  }
  switch (record.kind) {
    case RecordKind::cell:
      for (size_t k = 0; k < 6; ++k) {
        const float value = durnix::formats::parameter(record.input.cell, k);
        const float su = record.su[k];
        if (!std::isfinite(value))
          fail("a cell record's parameter " + std::to_string(k) + " is not finite");
        if (!std::isfinite(su))
          fail("a cell record's uncertainty " + std::to_string(k) + " is not finite");
      }
      break;
    case RecordKind::readError:
    case RecordKind::skipped:
      check(!record.message.empty(), "a record without a cell does not say why");
      break;
    case RecordKind::fileError:
      fail("a reader gave a fileError record, which only the input files give");
    default:
      fail("a record of an unknown kind");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  durnix::formats::LineSource source(std::string(reinterpret_cast<const char*>(data), size));
  const auto reader = durnix::formats::DURNIX_FUZZ_READER(source, kFileName);
  CellRecord record;
  try {
    for (size_t count = 0;; ++count) {
      check(count <= size + 1, "more records than bytes");
      record.reset();
      if (!reader->next(record)) break;
      checkRecord(record, size == 0);
    }
    record.reset();
    check(!reader->next(record), "a record after the end");
  } catch (const durnix::formats::InputError& error) {
    check(error.what()[0] != '\0', "an InputError without its reason");
  }
  return 0;
}
