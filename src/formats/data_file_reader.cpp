// Durnix data files: seven fields a cell, by the list-input rules of the console's data file.
#include <string>

#include "formats/centring_symbol.h"
#include "formats/number_text.h"
#include "formats/readers.h"

namespace durnix::formats {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Fields are separated by commas, blanks or line ends. A numeric field ends at a comma, a
// blank or the line end; the lattice symbol ends at a comma or the line end, or is enclosed in
// double quotes (an unclosed quote ends at the line end). After a field come blanks and at
// most one comma or one line end, so ",," holds an empty field but a line end after a comma
// does not.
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
      while (position_ < line_.size() && isBlank(line_[position_])) ++position_;
      if (position_ < line_.size()) return true;
      inLine_ = false;
    }
  }

  void skipSeparator() {
    while (position_ < line_.size() && isBlank(line_[position_])) ++position_;
    if (position_ < line_.size() && line_[position_] == ',') {
      ++position_;
    } else if (position_ >= line_.size()) {
      inLine_ = false;  // the line end is the separator
    }
  }

  std::string_view numberField() {
    const size_t start = position_;
    while (position_ < line_.size() && line_[position_] != ',' && !isBlank(line_[position_])) {
      ++position_;
    }
    const std::string_view field = line_.substr(start, position_ - start);
    skipSeparator();
    return field;
  }

  std::string_view symbolField() {
    std::string_view field;
    if (line_[position_] == '"') {
      const size_t close = line_.find('"', position_ + 1);
      const size_t end = close == std::string_view::npos ? line_.size() : close;
      field = line_.substr(position_ + 1, end - position_ - 1);
      position_ = close == std::string_view::npos ? line_.size() : close + 1;
    } else {
      const size_t start = position_;
      while (position_ < line_.size() && line_[position_] != ',') ++position_;
      field = trimmed(line_.substr(start, position_ - start));
    }
    skipSeparator();
    return field;
  }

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
