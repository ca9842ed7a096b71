// The readers of the input formats: each turns one file into cell records.
#include "formats/readers.h"

namespace durnix::formats {

void setPlace(CellRecord& record, std::string_view fileName, size_t line) {
  record.place.assign(fileName);
  record.place += ':';
  record.place += std::to_string(line);
}

}  // namespace durnix::formats
