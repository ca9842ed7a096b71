// Tables of cells: a header line naming the columns, then one cell a row, the fields
// separated by commas (CSV) or by blanks, quoted fields as in CSV.
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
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
  int centring = -1;    // a lattice letter or a symbol
  int spaceGroup = -1;  // a space-group symbol
  int bravais = -1;     // a Bravais type: aP ... cF
  int id = -1;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isSkipped(std::string_view line) {
  const std::string_view text = trimmed(line);
  return text.empty() || text.front() == '#';
}

// Splits rows into fields, a line at a time. A field may be enclosed in double quotes, a
// doubled quote standing for one, and then it may run on over line ends; blanks around a
// field are dropped. Each byte is looked at once, so a quote that is never closed costs time
// in proportion to the text it runs over.
class RowSplitter {
 public:
  RowSplitter(Separator separator, std::vector<std::string>& fields)
      : separator_(separator), fields_(fields) {}

  // Starts a row.
  void begin() {
    count_ = 0;
    state_ = State::fieldStart;
  }
  // Reads the next line of the row; true when the row ends with it, false when a quoted field
  // runs on into the next line (its line end is kept in the field).
  bool feed(std::string_view line) {
    bytesExamined_ += line.size();
    size_t i = 0;
    const size_t n = line.size();
    if (state_ == State::quoted) field_->push_back('\n');
    while (true) {
      switch (state_) {
        case State::fieldStart:
          while (i < n && isBlank(line[i])) ++i;
          if (separator_ == Separator::blanks && i >= n) return finish();
          field_ = &nextField();
          if (i < n && line[i] == '"') {
            ++i;
            state_ = State::quoted;
          } else {
            state_ = State::unquoted;
          }
          break;
        case State::quoted: {
          const size_t quote = line.find('"', i);
          if (quote == std::string_view::npos) {
            field_->append(line.substr(i));
            return false;
          }
          field_->append(line.substr(i, quote - i));
          i = quote + 1;
          if (i < n && line[i] == '"') {
            field_->push_back('"');
            ++i;
          } else {
            state_ = State::closed;
          }
          break;
        }
        case State::unquoted:
        case State::closed: {
          // Anything between a closing quote and the separator is kept as written.
          const size_t stop =
              separator_ == Separator::comma ? line.find(',', i) : line.find_first_of(" \t", i);
          field_->append(trimmed(line.substr(i, stop == std::string_view::npos ? stop : stop - i)));
          i = stop == std::string_view::npos ? n : stop;
          if (i >= n) return finish();
          if (separator_ == Separator::comma) ++i;  // the comma
          state_ = State::fieldStart;
          break;
        }
      }
    }
  }
  // The bytes of the rows looked at so far.
  size_t bytesExamined() const { return bytesExamined_; }
  // The bytes of the row held so far in its fields.
  size_t rowBytes() const {
    size_t total = 0;
    for (size_t k = 0; k < count_; ++k) total += fields_[k].size();
    return total;
  }

 private:
  enum class State { fieldStart, unquoted, quoted, closed };

  std::string& nextField() {
    if (count_ == fields_.size()) fields_.emplace_back();
    std::string& field = fields_[count_++];
    field.clear();
    return field;
  }
  bool finish() {
    fields_.resize(count_);
    state_ = State::fieldStart;
    return true;
  }

  Separator separator_;
  std::vector<std::string>& fields_;
  size_t count_ = 0;
  State state_ = State::fieldStart;
  std::string* field_ = nullptr;
  size_t bytesExamined_ = 0;
};

// Splits one line into `fields`; false when a quoted field is not closed within it.
bool splitFields(std::string_view line, Separator separator, std::vector<std::string>& fields) {
  RowSplitter splitter(separator, fields);
  splitter.begin();
  return splitter.feed(line);
}

// The column names that give the centring: a lattice letter (or a symbol), a space-group
// symbol, a Bravais type.
constexpr std::string_view kCentringNames[] = {"centring", "centering", "lattice"};
constexpr std::string_view kSpaceGroupNames[] = {
    "space_group", "spacegroup",           "space-group", "space group",
    "sg",          "space_group_name_h-m", "hm",          "symmetry"};
constexpr std::string_view kBravaisNames[] = {"bravais", "bravais_lattice", "bravais_type"};

bool isOneOf(std::string_view name, const auto& names) {
  for (std::string_view n : names) {
    if (equalNoCase(name, n)) return true;
  }
  return false;
}

// Splits a row without quotes into views of `line`, as RowSplitter splits it.
void splitPlainRow(std::string_view line, Separator separator,
                   std::vector<std::string_view>& fields) {
  fields.clear();
  size_t i = 0;
  if (separator == Separator::comma) {
    while (true) {
      const size_t stop = line.find(',', i);
      fields.push_back(trimmed(line.substr(i, stop == std::string_view::npos ? stop : stop - i)));
      if (stop == std::string_view::npos) return;
      i = stop + 1;
    }
  }
  while (true) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i >= line.size()) return;
    const size_t stop = line.find_first_of(" \t", i);
    fields.push_back(trimmed(line.substr(i, stop == std::string_view::npos ? stop : stop - i)));
    if (stop == std::string_view::npos) return;
    i = stop;
  }
}

}  // namespace

// What the header of a table says: how its rows are split and which columns give what. Made
// once a file and shared by the records whose rows are read later (finishRecord).
class TableLayout {
 public:
  std::string fileName;
  Separator separator = Separator::comma;
  Columns columns;
  size_t headerFields = 0;
  std::vector<std::string> names;
  TransformMatrix userMatrix{};  // for the rows of centring X read later

  // Reads a row split into `fields` into `record`, whose place is set.
  void readRow(CellRecord& record, const std::vector<std::string_view>& fields) const {
    if (fields.size() != headerFields) {
      record.fail("the row has " + std::to_string(fields.size()) + " fields where the header has " +
                  std::to_string(headerFields));
      return;
    }
    if (columns.id >= 0) record.id.assign(fields[static_cast<size_t>(columns.id)]);
    for (size_t k = 0; k < 6; ++k) {
      if (!readParameter(record, k, fields[static_cast<size_t>(columns.parameter[k])])) return;
      if (!inRange(record, k)) return;
    }
    readCentring(record, fields);
  }

  // Reads the row a record was left with.
  void readLeftRow(CellRecord& record) const {
    thread_local std::vector<std::string_view> fields;
    setPlace(record, fileName, record.rowLine);
    record.rowLine = 0;
    splitPlainRow(record.row, separator, fields);
    readRow(record, fields);
    if (record.kind == RecordKind::cell && record.input.centring == Centring::X) {
      record.input.userMatrix = userMatrix;
    }
  }

 private:
  // An edge is a positive length, an angle lies strictly between 0 and 180 degrees.
  static bool inRange(CellRecord& record, size_t k) {
    const float value = parameter(record.input.cell, k);
    const char* const name = kParameterNames[k];
    if (k < 3 && !(value > 0)) {
      record.fail(name + (" = " + numberText(value)) + " is no length: an edge is longer than 0");
      return false;
    }
    if (k >= 3 && !(value > 0 && value < 180)) {
      record.fail(name + (" = " + numberText(value)) +
                  " is no angle of a cell: it lies between 0 and 180 degrees");
      return false;
    }
    return true;
  }
  static std::string numberText(float value) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return std::string(text, static_cast<size_t>(n));
  }

  // The centring column: an empty field is P, one letter a lattice symbol, a longer text a
  // space-group symbol. Else the space-group column, else the Bravais type.
  void readCentring(CellRecord& record, const std::vector<std::string_view>& fields) const {
    const auto field = [&](int column) -> std::string_view {
      return column < 0 ? std::string_view() : trimmed(fields[static_cast<size_t>(column)]);
    };
    const std::string_view spaceGroup = field(columns.spaceGroup);
    if (!spaceGroup.empty()) {
      ReportedSymmetry& reported = record.reported.emplace();
      reported.symbol.assign(spaceGroup);
      reported.source = "column " + names[static_cast<size_t>(columns.spaceGroup)];
    }
    const std::string_view letter = field(columns.centring);
    if (!letter.empty()) {
      const bool single = letter.size() == 1;
      const auto centring = single ? centringOfLatticeSymbol(letter)
                                   : centringOfSpaceGroup(letter, record.input.cell);
      if (!centring) {
        return record.fail("unknown centring " + quotedForMessage(letter) +
                           " (P, A, B, C, F, I, R, X or a space-group symbol)");
      }
      record.input.centring = *centring;
      if (single) readRhombohedralAxes(record);
      return;
    }
    if (!spaceGroup.empty()) {
      if (const auto centring = centringOfSpaceGroup(spaceGroup, record.input.cell)) {
        record.input.centring = *centring;
        return;
      }
      return record.fail("space group " + quotedForMessage(spaceGroup) +
                         ": no lattice letter P, A, B, C, F, I, R or H");
    }
    const std::string_view bravais = field(columns.bravais);
    if (!bravais.empty()) {
      const auto centring = centringOfBravaisType(bravais);
      if (!centring) {
        return record.fail("Bravais type " + quotedForMessage(bravais) +
                           " is none of aP, mP, mC, oP, oC, oI, oF, tP, tI, hP, hR, cP, cI, cF");
      }
      record.input.centring = *centring;
      if (*centring == Centring::R) readRhombohedralAxes(record);
    }
  }
};

namespace {

class TableReader final : public RecordReader {
 public:
  TableReader(LineSource& source, std::string fileName)
      : source_(source), fileName_(std::move(fileName)) {}

  bool next(CellRecord& record) override {
    if (!headerRead_) readHeader(record);
    std::string_view line;
    do {
      if (!source_.next(line)) return false;
    } while (isSkipped(line));
    if (deferred_ && line.find('"') == std::string_view::npos) {
      // A row on one line without quotes: taken whole, to be read on another thread.
      record.row.assign(line);
      record.rowLine = source_.lineNumber();
      record.rowTable = layout_;
      return true;
    }
    setPlace(record, fileName_, source_.lineNumber());
    if (!splitRow(line)) {
      record.fail(rowTooLong_ ? "a quoted field is not closed within " +
                                    std::to_string(LineSource::kMaxLine >> 20) + " MiB"
                              : std::string("a quoted field is not closed"));
      return true;
    }
    views_.assign(fields_.begin(), fields_.end());
    layout_->readRow(record, views_);
    return true;
  }

  void deferRows(const TransformMatrix& userMatrix) override {
    deferred_ = true;
    userMatrix_ = userMatrix;
  }

  size_t bytesExamined() const { return splitter_ ? splitter_->bytesExamined() : 0; }

 private:
  // The first line that is neither empty nor a comment names the columns. The notices about
  // it go with the first record of the file.
  void readHeader(CellRecord& record) {
    headerRead_ = true;
    std::string_view line;
    try {
      do {
        if (!source_.next(line)) throw InputError("the table has no header line");
      } while (isSkipped(line));
    } catch (const LongLineError&) {
      // Without the header no row can be read: the file as a whole fails.
      throw InputError("line " + std::to_string(source_.lineNumber()) + " is longer than " +
                       std::to_string(LineSource::kMaxLine >> 20) +
                       " MiB, and no header line comes before it");
    }
    const size_t headerLine = source_.lineNumber();
    auto layout = std::make_shared<TableLayout>();
    layout->fileName = fileName_;
    layout->userMatrix = userMatrix_;
    Separator separator = Separator::blanks;
    splitFields(line, Separator::comma, fields_);
    if (fields_.size() > 1) separator = Separator::comma;
    if (!splitFields(line, separator, fields_)) {
      throw InputError("a quoted field of the header line is not closed");
    }
    layout->separator = separator;
    layout->headerFields = fields_.size();
    layout->names = fields_;
    Columns& columns = layout->columns;
    const std::vector<std::string>& names = layout->names;
    auto claim = [&](int& column, size_t k, std::string_view name) {
      if (column >= 0) {
        throw InputError("the header names column " + quotedForMessage(name) + " twice");
      }
      column = static_cast<int>(k);
    };
    for (size_t k = 0; k < fields_.size(); ++k) {
      const std::string_view name = fields_[k];
      for (size_t p = 0; p < 6; ++p) {
        if (equalNoCase(name, kParameterNames[p])) claim(columns.parameter[p], k, name);
      }
      if (isOneOf(name, kCentringNames)) claim(columns.centring, k, name);
      if (isOneOf(name, kSpaceGroupNames)) claim(columns.spaceGroup, k, name);
      if (isOneOf(name, kBravaisNames)) claim(columns.bravais, k, name);
      if (equalNoCase(name, "id")) claim(columns.id, k, name);
    }
    for (size_t p = 0; p < 6; ++p) {
      if (columns.parameter[p] < 0) {
        throw InputError(std::string("the header line names no column ") + kParameterNames[p] +
                         " (it needs a, b, c, alpha, beta, gamma)");
      }
    }
    splitter_.emplace(separator, fields_);
    // What the header says, for --verbose; and, always, that cells without a centring column
    // are taken as primitive, which would otherwise pass unseen.
    std::string read, ignored;
    for (size_t k = 0; k < names.size(); ++k) {
      const int column = static_cast<int>(k);
      const char* role = column == columns.id           ? "id"
                         : column == columns.centring   ? "centring"
                         : column == columns.spaceGroup ? "space group"
                         : column == columns.bravais    ? "Bravais type"
                                                        : nullptr;
      for (size_t p = 0; p < 6 && role == nullptr; ++p) {
        if (column == columns.parameter[p]) role = kParameterNames[p];
      }
      std::string& list = role != nullptr ? read : ignored;
      if (!list.empty()) list += ", ";
      list += quotedForMessage(names[k]) + " (column " + std::to_string(k + 1);
      list += role != nullptr ? std::string(": ") + role + ")" : std::string(")");
    }
    std::string text = fileName_ + ":" + std::to_string(headerLine) + ": the header names " + read;
    if (!ignored.empty()) text += "; not read: " + ignored;
    record.notices.push_back({true, std::move(text)});
    if (columns.centring < 0 && columns.spaceGroup < 0 && columns.bravais < 0) {
      record.notices.push_back(
          {false, fileName_ + ":" + std::to_string(headerLine) +
                      ": the header names no centring column (centring, lattice, space_group, "
                      "sg, bravais): every cell is taken as primitive (P)"});
    }
    layout_ = std::move(layout);
  }

  // Splits a row, reading the following lines while a quoted field runs on.
  bool splitRow(std::string_view line) {
    rowTooLong_ = false;
    splitter_->begin();
    if (splitter_->feed(line)) return true;
    std::string_view more;
    while (source_.next(more)) {
      if (splitter_->feed(more)) return true;
      if (splitter_->rowBytes() > LineSource::kMaxLine) {
        rowTooLong_ = true;
        break;
      }
    }
    return false;
  }

  LineSource& source_;
  std::string fileName_;
  bool headerRead_ = false;
  bool deferred_ = false;
  TransformMatrix userMatrix_{};
  std::shared_ptr<const TableLayout> layout_;
  std::vector<std::string> fields_;
  std::vector<std::string_view> views_;
  std::optional<RowSplitter> splitter_;
  bool rowTooLong_ = false;
};

}  // namespace

void finishRecord(CellRecord& record) {
  if (record.rowLine != 0) record.rowTable->readLeftRow(record);
}

std::unique_ptr<RecordReader> makeTableReader(LineSource& source, std::string fileName) {
  return std::make_unique<TableReader>(source, std::move(fileName));
}

size_t tableBytesExamined(const RecordReader& reader) {
  const auto* table = dynamic_cast<const TableReader*>(&reader);
  return table == nullptr ? 0 : table->bytesExamined();
}

}  // namespace durnix::formats
