// The readers of the input formats: each turns one file into cell records.
#include "batch/readers.h"

namespace durnix::batch {

void setPlace(CellRecord& record, std::string_view fileName, size_t line) {
  record.place.assign(fileName);
  record.place += ':';
  record.place += std::to_string(line);
}

}  // namespace durnix::batch
