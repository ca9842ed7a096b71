// SHELX .ins and .res files: the cell of one structure from its CELL, ZERR, LATT and TITL
// instructions.
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "formats/centring_symbol.h"
#include "formats/number_text.h"
#include "formats/readers.h"
#include "state/numbers.h"

namespace durnix::formats {
namespace {

// Splits an instruction into its blank-separated words.
void splitWords(std::string_view text, std::vector<std::string_view>& words) {
  words.clear();
  size_t i = 0;
  while (true) {
    i = text.find_first_not_of(" \t", i);
    if (i == std::string_view::npos) return;
    const size_t end = text.find_first_of(" \t", i);
    words.push_back(text.substr(i, end == std::string_view::npos ? end : end - i));
    if (end == std::string_view::npos) return;
    i = end;
  }
}

class ShelxReader final : public RecordReader {
 public:
  ShelxReader(LineSource& source, std::string fileName)
      : source_(source), fileName_(std::move(fileName)) {}

  bool next(CellRecord& record) override {
    if (done_) return false;
    done_ = true;
    size_t cellLine = 0;
    std::string lattText;
    std::vector<std::string> symm;
    std::string longLine;  // the error of the first line over the limit
    while (true) {
      try {
        if (!nextInstruction()) break;
      } catch (const LongLineError& error) {
        // The line is passed over; it might have been any instruction, the CELL too.
        if (longLine.empty()) longLine = error.what();
        continue;
      }
      splitWords(instruction_, words_);
      if (words_.empty()) continue;
      const std::string_view keyword = words_.front().substr(0, 4);
      if (equalNoCase(keyword, "TITL")) {
        const size_t start = instruction_.find_first_not_of(" \t");
        record.id.assign(trimmed(std::string_view(instruction_).substr(start + 4)));
      } else if (equalNoCase(keyword, "CELL") && cellLine == 0) {
        cellLine = instructionLine_;
        cellText_.assign(instruction_);
      } else if (equalNoCase(keyword, "ZERR")) {
        zerrText_.assign(instruction_);
      } else if (equalNoCase(keyword, "LATT")) {
        lattText.assign(words_.size() > 1 ? words_[1] : std::string_view());
      } else if (equalNoCase(keyword, "SYMM")) {
        const size_t start = instruction_.find_first_not_of(" \t");
        symm.emplace_back(trimmed(std::string_view(instruction_).substr(start + 4)));
      } else if (equalNoCase(keyword, "END")) {
        break;
      }
    }
    setPlace(record, fileName_, cellLine == 0 ? 1 : cellLine);
    if (!longLine.empty()) {
      record.fail(longLine);
      return true;
    }
    if (instructionTooLong_) {
      record.fail("an instruction at line " + std::to_string(instructionTooLongLine_) +
                  " runs on over continuation lines beyond " +
                  std::to_string(LineSource::kMaxLine >> 20) + " MiB");
      return true;
    }
    if (cellLine == 0) {
      record.fail("the file holds no CELL instruction");
      return true;
    }
    readCell(record);
    if (record.kind == RecordKind::cell && !zerrText_.empty()) readUncertainties(record);
    if (record.kind == RecordKind::cell && !lattText.empty()) readLattice(record, lattText);
    if (record.kind == RecordKind::cell) {
      // The space group as SHELX states it: LATT (1 when absent) with the SYMM operators.
      ReportedSymmetry& reported = record.reported.emplace();
      reported.symbol = lattText.empty() ? "1" : lattText;
      reported.source = "LATT/SYMM";
      reported.operators = std::move(symm);
    }
    return true;
  }

 private:
  // The next instruction with its continuation lines (a line ending in " =" goes on in the
  // next one) and without comments after "!". False at the end of the file.
  bool nextInstruction() {
    std::string_view line;
    if (!source_.next(line)) return false;
    instructionLine_ = source_.lineNumber();
    instruction_.clear();
    while (true) {
      line = line.substr(0, line.find('!'));
      const std::string_view text = trimmed(line);
      const bool continued = !text.empty() && text.back() == '=';
      if (instruction_.size() < LineSource::kMaxLine) {
        instruction_.append(continued ? text.substr(0, text.size() - 1) : line);
      } else if (!instructionTooLong_) {
        // Continuation lines without end: the instruction is not kept on.
        instructionTooLong_ = true;
        instructionTooLongLine_ = instructionLine_;
      }
      if (!continued || !source_.next(line)) return true;
      instruction_ += ' ';
    }
  }

  // CELL wavelength a b c alpha beta gamma.
  void readCell(CellRecord& record) {
    splitWords(cellText_, words_);
    if (words_.size() != 8) {
      return record.fail("CELL needs the wavelength and the six cell parameters, not " +
                         std::to_string(words_.size() - 1) + " numbers");
    }
    for (size_t k = 0; k < 6; ++k) {
      if (!readParameter(record, k, words_[k + 2], "CELL " + std::string(kParameterNames[k]))) {
        return;
      }
    }
  }

  // ZERR Z and the standard uncertainties of the six cell parameters.
  void readUncertainties(CellRecord& record) {
    splitWords(zerrText_, words_);
    if (words_.size() != 8) {
      return record.fail("ZERR needs Z and the uncertainties of the six cell parameters, not " +
                         std::to_string(words_.size() - 1) + " numbers");
    }
    for (size_t k = 0; k < 6; ++k) {
      const std::optional<MeasuredNumber> su = parseMeasured(words_[k + 2]);
      if (!su || su->value < 0) {
        return record.fail("ZERR " + std::string(kParameterNames[k]) + ": " +
                           quotedForMessage(words_[k + 2]) + " is not an uncertainty");
      }
      // Held in single precision like every value read; beyond its range it is no number.
      const float value = stored(su->value);
      if (!std::isfinite(value)) {
        return record.fail("ZERR " + std::string(kParameterNames[k]) + ": " +
                           quotedForMessage(words_[k + 2]) + " is out of range");
      }
      record.su[k] = value;
    }
  }

  static void readLattice(CellRecord& record, std::string_view text) {
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size()) {
      return record.fail("LATT " + quotedForMessage(text) + " is not a whole number");
    }
    if (const auto centring = centringOfShelxLattice(n)) {
      record.input.centring = *centring;
    } else {
      record.fail("LATT " + std::string(text) + ": the lattice type is 1 to 7 or -1 to -7");
    }
  }

  LineSource& source_;
  std::string fileName_;
  bool done_ = false;
  std::string instruction_;
  size_t instructionLine_ = 0;
  bool instructionTooLong_ = false;
  size_t instructionTooLongLine_ = 0;
  std::vector<std::string_view> words_;
  std::string cellText_, zerrText_;
};

}  // namespace

std::unique_ptr<RecordReader> makeShelxReader(LineSource& source, std::string fileName) {
  return std::make_unique<ShelxReader>(source, std::move(fileName));
}

}  // namespace durnix::formats
