// The readers of the input formats: each turns one file into cell records.
#include "formats/readers.h"

#include "formats/centring_symbol.h"

namespace durnix::formats {

void setPlace(CellRecord& record, std::string_view fileName, size_t line) {
  record.place.assign(fileName);
  record.place += ':';
  record.place += std::to_string(line);
}

void readRhombohedralAxes(CellRecord& record) {
  if (record.input.centring != Centring::R || !hasRhombohedralAxes(record.input.cell)) return;
  record.input.centring = Centring::P;
  record.notes.emplace_back(
      "R on rhombohedral axes (a = b = c, alpha = beta = gamma): read as P, the primitive "
      "rhombohedral cell; give R for the obverse setting on hexagonal axes");
}

}  // namespace durnix::formats
