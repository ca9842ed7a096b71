// PDB files: one record for every CRYST1 record, its fields in fixed columns.
#include <string>

#include "formats/centring_symbol.h"
#include "formats/number_text.h"
#include "formats/readers.h"

namespace durnix::formats {
namespace {

// CRYST1 columns (1-based, inclusive): a 7-15, b 16-24, c 25-33, alpha 34-40, beta 41-47,
// gamma 48-54, space group 56-66.
struct Field {
  size_t first, last;
};
constexpr Field kCellFields[6] = {{7, 15}, {16, 24}, {25, 33}, {34, 40}, {41, 47}, {48, 54}};
constexpr Field kSpaceGroupField = {56, 66};

std::string_view columns(std::string_view line, Field field) {
  if (line.size() < field.first) return {};
  return trimmed(line.substr(field.first - 1, field.last - field.first + 1));
}

bool isRecord(std::string_view line, std::string_view name) {
  return line.substr(0, name.size()) == name;
}

// The cell that entries without a crystal lattice (NMR, electron microscopy) carry.
bool isPlaceholder(const CellParameters& cell, std::string_view spaceGroup) {
  return cell.a == 1 && cell.b == 1 && cell.c == 1 && cell.alpha == 90 && cell.beta == 90 &&
         cell.gamma == 90 && (spaceGroup == "P 1" || spaceGroup == "P1");
}

class PdbReader final : public RecordReader {
 public:
  PdbReader(LineSource& source, std::string fileName)
      : source_(source), fileName_(std::move(fileName)) {}

  bool next(CellRecord& record) override {
    std::string_view line;
    while (source_.next(line)) {
      // HEADER holds the entry's id code in columns 63-66.
      if (isRecord(line, "HEADER")) {
        entryId_.assign(columns(line, {63, 66}));
        if (headerLine_ == 0) headerLine_ = source_.lineNumber();
      }
      // EXPDTA names the experiment (columns 11-79), which tells why a cell may be missing.
      if (isRecord(line, "EXPDTA") && method_.empty()) method_.assign(columns(line, {11, 79}));
      if (!isRecord(line, "CRYST1")) continue;
      ++cells_;
      setPlace(record, fileName_, source_.lineNumber());
      record.id = entryId_;
      readCryst1(line, record);
      return true;
    }
    // An entry without a crystal lattice (NMR, a model) has no CRYST1 record; a file without
    // any line holds no cell at all, which the caller reports.
    if (cells_ > 0 || source_.lineNumber() == 0) return false;
    cells_ = 1;
    setPlace(record, fileName_, headerLine_ == 0 ? 1 : headerLine_);
    record.id = entryId_;
    record.kind = RecordKind::skipped;
    record.message = "the entry has no CRYST1 record (no crystal lattice";
    record.message += method_.empty() ? ": a model or an NMR entry)" : ": " + method_ + ")";
    return true;
  }

 private:
  static void readCryst1(std::string_view line, CellRecord& record) {
    if (line.size() < kCellFields[5].last) {
      return record.fail("the CRYST1 record ends at column " + std::to_string(line.size()) +
                         "; its cell takes columns 7-54");
    }
    for (size_t k = 0; k < 6; ++k) {
      if (!readParameter(record, k, columns(line, kCellFields[k]))) return;
    }
    const std::string_view spaceGroup = columns(line, kSpaceGroupField);
    if (isPlaceholder(record.input.cell, spaceGroup)) {
      record.kind = RecordKind::skipped;
      record.message = "the 1 A P 1 placeholder cell of an entry without a crystal lattice";
      return;
    }
    if (spaceGroup.empty())
      return record.fail("the CRYST1 record has no space group (columns 56-66)");
    ReportedSymmetry& reported = record.reported.emplace();
    reported.symbol.assign(spaceGroup);
    reported.source = "CRYST1";
    if (const auto centring = centringOfSpaceGroup(spaceGroup, record.input.cell)) {
      record.input.centring = *centring;
    } else {
      record.fail("space group " + quotedForMessage(spaceGroup) +
                  ": no lattice letter P, A, B, C, F, I, R or H");
    }
  }

  LineSource& source_;
  std::string fileName_;
  std::string entryId_;
  std::string method_;
  size_t headerLine_ = 0;
  size_t cells_ = 0;
};

}  // namespace

std::unique_ptr<RecordReader> makePdbReader(LineSource& source, std::string fileName) {
  return std::make_unique<PdbReader>(source, std::move(fileName));
}

}  // namespace durnix::formats
