// Durnix data files: seven fields a cell, by the list-input rules of the console's data file.
#include <string>

#include "formats/centring_symbol.h"
#include "formats/number_text.h"
#include "formats/readers.h"
#include "pictures/list_items.h"

namespace durnix::formats {
namespace {

// The fields are cut as every reader of a data file cuts them (pictures/list_items.h); a
// numeric field must be a number as a whole (with an optional uncertainty in parentheses),
// where the console program would take its leading numeric part.
class DataFileReader final : public RecordReader {
 public:
  DataFileReader(LineSource& source, std::string fileName)
      : source_(source), fileName_(std::move(fileName)) {}

  bool next(CellRecord& record) override {
    if (!skipToField()) return false;
    setPlace(record, fileName_, source_.lineNumber());
    for (size_t k = 0; k < 6; ++k) {
      if (k > 0 && !skipToField()) return truncated(record, k);
      const std::string_view field = numberField();
      if (record.kind == RecordKind::cell) readParameter(record, k, field);
    }
    if (!skipToField()) return truncated(record, 6);
    const std::string_view symbol = symbolField();
    if (record.kind != RecordKind::cell) return true;
    if (const auto centring = centringOfLatticeSymbol(symbol)) {
      record.input.centring = *centring;
      readRhombohedralAxes(record);
    } else {
      record.fail("unknown lattice symbol " + quotedForMessage(symbol) +
                  " (P, A, B, C, F, I, R or X)");
    }
    return true;
  }

 private:
  // Moves to the start of the next field across blanks and line ends; false at the end.
  bool skipToField() {
    while (true) {
      if (!inLine_) {
        if (!source_.next(line_)) return false;
        inLine_ = true;
        position_ = 0;
      }
      position_ = nextListField(line_, position_);
      if (position_ < line_.size()) return true;
      inLine_ = false;
    }
  }

  std::string_view take(const ListField& field) {
    position_ = field.next;
    if (position_ >= line_.size()) inLine_ = false;  // the line end is the separator
    return field.text;
  }
  std::string_view numberField() { return take(numericListField(line_, position_)); }
  std::string_view symbolField() { return take(textListField(line_, position_)); }

  bool truncated(CellRecord& record, size_t fields) {
    record.fail("the file ends within the cell after " + std::to_string(fields) +
                " of its 7 fields (a, b, c, alpha, beta, gamma, lattice symbol)");
    return true;
  }

  LineSource& source_;
  std::string fileName_;
  std::string_view line_;
  size_t position_ = 0;
  bool inLine_ = false;
};

}  // namespace

std::unique_ptr<RecordReader> makeDataFileReader(LineSource& source, std::string fileName) {
  return std::make_unique<DataFileReader>(source, std::move(fileName));
}

}  // namespace durnix::formats
