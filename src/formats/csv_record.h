// The CSV rows of a record: a header row, then one row a cell with its first result, or one
// row a result. The columns follow the JSON Lines object (formats/json_record.h).
#pragma once

#include <string>
#include <string_view>

#include "formats/json_record.h"

namespace durnix::formats {

// The header row, with its line end.
std::string_view csvHeader();

// Appends the rows of `record` (see appendJsonRecord for the arguments): one row a shown
// result of each stored matrix, a row without result for a stored matrix that has none, or
// one error or skipped row. Throws NonFiniteNumber when a number is not finite, with part of
// a row appended.
void appendCsvRecord(TextBuffer& out, const CellRecord& record, const Analysis* analysis,
                     const screening::RecordScreening* screened, std::string_view error,
                     const RecordSettings& settings);

// The CSV rows of `record`, whole (see appendWholeRecord), without the header.
std::string csvRecord(const CellRecord& record, const Analysis* analysis,
                      const RecordSettings& settings);

}  // namespace durnix::formats
