// Tables of cells: a header line naming the columns, then one cell a row, the fields
// separated by commas (CSV) or by blanks, quoted fields as in CSV.
#include <array>
#include <string>
#include <vector>

#include "formats/centring_symbol.h"
#include "formats/number_text.h"
#include "formats/readers.h"

namespace durnix::formats {
namespace {

enum class Separator { comma, blanks };

// The columns of the header: a, b, c, alpha, beta, gamma, and optionally the centring
// (or lattice) and the id; -1 for a column the header does not name.
struct Columns {
  std::array<int, 6> parameter{-1, -1, -1, -1, -1, -1};
  int centring = -1;
  int id = -1;
  size_t needed = 0;  // fields a row needs: one more than the last column used
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isSkipped(std::string_view line) {
  const std::string_view text = trimmed(line);
  return text.empty() || text.front() == '#';
}

// Splits `line` into `fields` (reusing their storage). A field may be enclosed in double
// quotes, a doubled quote standing for one; blanks around a field are dropped. False when the
// line ends inside a quoted field.
bool splitFields(std::string_view line, Separator separator, std::vector<std::string>& fields) {
  size_t count = 0;
  size_t i = 0;
  auto nextField = [&]() -> std::string& {
    if (count == fields.size()) fields.emplace_back();
    std::string& field = fields[count++];
    field.clear();
    return field;
  };
  while (true) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (separator == Separator::blanks && i >= line.size()) break;
    std::string& field = nextField();
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (true) {
        const size_t quote = line.find('"', i);
        if (quote == std::string_view::npos) {
          fields.resize(count);
          return false;
        }
        field.append(line.substr(i, quote - i));
        i = quote + 1;
        if (i < line.size() && line[i] == '"') {
          field += '"';
          ++i;
        } else {
          break;
        }
      }
      // Anything between the closing quote and the separator is kept as written.
      const size_t stop =
          separator == Separator::comma ? line.find(',', i) : line.find_first_of(" \t", i);
      field.append(trimmed(line.substr(i, stop == std::string_view::npos ? stop : stop - i)));
      i = stop == std::string_view::npos ? line.size() : stop;
    } else {
      const size_t stop =
          separator == Separator::comma ? line.find(',', i) : line.find_first_of(" \t", i);
      field.append(trimmed(line.substr(i, stop == std::string_view::npos ? stop : stop - i)));
      i = stop == std::string_view::npos ? line.size() : stop;
    }
    if (i >= line.size()) break;
    if (separator == Separator::comma) ++i;  // the comma
  }
  fields.resize(count);
  return true;
}

class TableReader final : public RecordReader {
 public:
  TableReader(LineSource& source, std::string fileName)
      : source_(source), fileName_(std::move(fileName)) {}

  bool next(CellRecord& record) override {
    if (!headerRead_) readHeader();
    std::string_view line;
    do {
      if (!source_.next(line)) return false;
    } while (isSkipped(line));
    setPlace(record, fileName_, source_.lineNumber());
    if (!splitRow(line)) {
      record.fail("a quoted field is not closed");
      return true;
    }
    if (fields_.size() < columns_.needed) {
      record.fail("the row has " + std::to_string(fields_.size()) +
                  " fields where the columns of the header need " +
                  std::to_string(columns_.needed));
      return true;
    }
    if (columns_.id >= 0) record.id = fields_[static_cast<size_t>(columns_.id)];
    for (size_t k = 0; k < 6; ++k) {
      if (!readParameter(record, k, fields_[static_cast<size_t>(columns_.parameter[k])])) {
        return true;
      }
    }
    if (columns_.centring >= 0)
      readCentring(record, fields_[static_cast<size_t>(columns_.centring)]);
    return true;
  }

 private:
  // The first line that is neither empty nor a comment names the columns.
  void readHeader() {
    headerRead_ = true;
    std::string_view line;
    do {
      if (!source_.next(line)) throw InputError("the table has no header line");
    } while (isSkipped(line));
    separator_ = Separator::blanks;
    splitFields(line, Separator::comma, fields_);
    if (fields_.size() > 1) separator_ = Separator::comma;
    if (!splitFields(line, separator_, fields_)) {
      throw InputError("a quoted field of the header line is not closed");
    }
    auto claim = [&](int& column, size_t k, std::string_view name) {
      if (column >= 0) {
        throw InputError("the header names column " + quotedForMessage(name) + " twice");
      }
      column = static_cast<int>(k);
    };
    for (size_t k = 0; k < fields_.size(); ++k) {
      const std::string_view name = fields_[k];
      for (size_t p = 0; p < 6; ++p) {
        if (equalNoCase(name, kParameterNames[p])) claim(columns_.parameter[p], k, name);
      }
      if (equalNoCase(name, "centring") || equalNoCase(name, "centering") ||
          equalNoCase(name, "lattice")) {
        claim(columns_.centring, k, name);
      }
      if (equalNoCase(name, "id")) claim(columns_.id, k, name);
    }
    int last = std::max(columns_.centring, columns_.id);
    for (size_t p = 0; p < 6; ++p) {
      if (columns_.parameter[p] < 0) {
        throw InputError(std::string("the header line names no column ") + kParameterNames[p] +
                         " (it needs a, b, c, alpha, beta, gamma)");
      }
      last = std::max(last, columns_.parameter[p]);
    }
    columns_.needed = static_cast<size_t>(last) + 1;
  }

  // Splits a row, joining the following lines while a quoted field runs on.
  bool splitRow(std::string_view line) {
    if (splitFields(line, separator_, fields_)) return true;
    joined_.assign(line);
    std::string_view more;
    while (source_.next(more)) {
      joined_ += '\n';
      joined_.append(more);
      if (splitFields(joined_, separator_, fields_)) return true;
      if (joined_.size() > LineSource::kMaxLine) break;
    }
    return false;
  }

  // An empty field is P; one letter is a lattice symbol; a longer text a space-group symbol.
  static void readCentring(CellRecord& record, std::string_view text) {
    if (text.empty()) return;
    const auto centring =
        text.size() == 1 ? centringOfLetter(text) : centringOfSpaceGroup(text, record.input.cell);
    if (centring) {
      record.input.centring = *centring;
    } else {
      record.fail("unknown centring " + quotedForMessage(text) +
                  " (P, A, B, C, F, I, R, X or a space-group symbol)");
    }
  }

  LineSource& source_;
  std::string fileName_;
  bool headerRead_ = false;
  Separator separator_ = Separator::comma;
  Columns columns_;
  std::vector<std::string> fields_;
  std::string joined_;
};

}  // namespace

std::unique_ptr<RecordReader> makeTableReader(LineSource& source, std::string fileName) {
  return std::make_unique<TableReader>(source, std::move(fileName));
}

}  // namespace durnix::formats
