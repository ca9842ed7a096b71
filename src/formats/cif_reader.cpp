// CIF and mmCIF files: one record for every data block.
//
// The file is read in one pass over its tokens (CIF 1.1 syntax: tags, loops, quoted and
// unquoted values, text fields, save frames), line by line from the bounded line source, and
// only the values of the items a record needs are kept: the cell, its uncertainties and the
// space group. So memory stays bounded however large a block is (a long atom loop, an
// embedded reflection file), which a parse of the whole block into a document would not do.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/centring_symbol.h"
#include "formats/number_text.h"
#include "formats/readers.h"

namespace durnix::formats {
namespace {

// The items a record needs. The first twelve are the cell of the two dictionaries in the
// order of CellParameters; then the space-group items of the core dictionary and of mmCIF,
// each list in its order of preference.
enum Item : int {
  kCoreCell = 0,
  kMmcifCell = 6,
  kFirstSymmetry = 12,
};
constexpr std::array<const char*, 29> kItemTags = {
    "_cell_length_a",
    "_cell_length_b",
    "_cell_length_c",
    "_cell_angle_alpha",
    "_cell_angle_beta",
    "_cell_angle_gamma",
    "_cell.length_a",
    "_cell.length_b",
    "_cell.length_c",
    "_cell.angle_alpha",
    "_cell.angle_beta",
    "_cell.angle_gamma",
    // core CIF
    "_space_group_name_H-M_alt",
    "_symmetry_space_group_name_H-M",
    "_space_group_name_Hall",
    "_symmetry_space_group_name_Hall",
    "_space_group_IT_number",
    "_symmetry_Int_Tables_number",
    "_space_group_symop_operation_xyz",
    "_symmetry_equiv_pos_as_xyz",
    // mmCIF
    "_symmetry.space_group_name_H-M",
    "_space_group.name_H-M_full",
    "_space_group.name_H-M_alt",
    "_symmetry.space_group_name_Hall",
    "_space_group.name_Hall",
    "_symmetry.Int_Tables_number",
    "_space_group.IT_number",
    "_space_group_symop.operation_xyz",
    "_symmetry_equiv.pos_as_xyz",
};
constexpr int kCoreSymmetryEnd = 20;
constexpr int kMmcifSymmetryEnd = 29;

enum class SymbolKind { hermannMauguin, hall, number, operators };

SymbolKind kindOfItem(int item) {
  const std::string_view tag = kItemTags[static_cast<size_t>(item)];
  if (tag.find("xyz") != std::string_view::npos) return SymbolKind::operators;
  if (tag.find("number") != std::string_view::npos) return SymbolKind::number;
  if (tag.find("Hall") != std::string_view::npos || tag.find("hall") != std::string_view::npos) {
    return SymbolKind::hall;
  }
  return SymbolKind::hermannMauguin;
}

// The item a tag names; -1 for a tag no record needs. Tags are case-blind.
int itemOfTag(std::string_view tag) {
  for (size_t k = 0; k < kItemTags.size(); ++k) {
    if (equalNoCase(tag, kItemTags[k])) return static_cast<int>(k);
  }
  return -1;
}

// The longest value kept (a cell parameter or a symbol is a few bytes), and the most
// symmetry operators kept (a space group has at most 192).
constexpr size_t kMaxKeptValue = size_t{64} << 10;
constexpr size_t kMaxOperators = 1024;

struct KeptValue {
  bool present = false;
  bool null = false;  // "?" or "." unquoted, or a tag without value
  size_t line = 0;
  std::string text;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// A line that starts a data block (or the global block), as the first word of the line.
bool isBlockHeader(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  const std::string_view text = line.substr(start);
  return startsWithNoCase(text, "data_") || startsWithNoCase(text, "global_");
}

// A syntax error in a block: the block's record fails with it, and the reader passes over the
// rest of the block.
struct SyntaxError {
  size_t line;
  std::string message;
};

class CifReader final : public RecordReader {
 public:
  CifReader(LineSource& source, std::string fileName)
      : source_(source), fileName_(std::move(fileName)) {}

  bool next(CellRecord& record) override {
    while (true) {
      const bool more = readToBlockEnd();
      const bool made = blockOpen_ && !blockIsGlobal_;
      if (made) makeRecord(record);
      blockOpen_ = false;
      if (nextHeader_) {
        openBlock(nextHeader_->first, nextHeader_->second);
        nextHeader_.reset();
      }
      if (made) return true;
      if (!more) {
        // An error with no block header after it has no block to go with.
        if (errorBeforeBlocks_.empty()) return false;
        setPlace(record, fileName_, errorBeforeBlocksLine_);
        record.fail(errorBeforeBlocks_);
        errorBeforeBlocks_.clear();
        return true;
      }
    }
  }

 private:
  // Reads tokens up to the end of the open block: the next block header (kept in
  // nextHeader_) or the end of the file. False at the end of the file.
  bool readToBlockEnd() {
    while (true) {
      if (!haveLine_ && !readLine()) {
        endOfFile();
        return false;
      }
      if (skipping_) {
        skipLine();
        continue;
      }
      try {
        if (readTokens()) return true;
      } catch (const SyntaxError& error) {
        failSyntax(error);
        startSkipping();
      }
    }
  }

  // The next line into line_; false at the end of the file. A line over the limit fails the
  // block, unless it lies in a text field no record needs.
  bool readLine() {
    while (true) {
      try {
        if (!source_.next(line_)) return false;
        haveLine_ = true;
        position_ = 0;
        return true;
      } catch (const LongLineError& error) {
        // Passed over in error, and in a text field that no record needs.
        if (skipping_ || (inTextField_ && textTarget_ < 0)) continue;
        failBlock(source_.lineNumber(), error.what());
        startSkipping();
      }
    }
  }

  // After an error: the lines up to the next block header are passed over, text fields (";"
  // at the start of a line) followed so that a header inside one is not taken for a block.
  void startSkipping() {
    skipping_ = true;
    haveLine_ = false;
    mode_ = Mode::items;
    pendingTag_ = false;
  }

  void skipLine() {
    if (inTextField_) {
      if (!line_.empty() && line_.front() == ';') inTextField_ = false;
      haveLine_ = false;
      return;
    }
    if (isBlockHeader(line_)) {
      skipping_ = false;  // the header is read as a token
      return;
    }
    if (!line_.empty() && line_.front() == ';') inTextField_ = true;
    haveLine_ = false;
  }

  // Reads the tokens of the current line from position_. True at a block header, which ends
  // the open block (kept in nextHeader_, the rest of the line still to read).
  bool readTokens() {
    const size_t lineNumber = source_.lineNumber();
    if (inTextField_) {
      if (line_.empty() || line_.front() != ';') {
        if (headerInText_ == 0 && isBlockHeader(line_)) headerInText_ = lineNumber;
        appendTextLine(line_);
        haveLine_ = false;
        return false;
      }
      inTextField_ = false;
      inTextFieldValue_ = true;
      value(text_, false, textLine_);
      inTextFieldValue_ = false;
      position_ = 1;
    } else if (position_ == 0 && !line_.empty() && line_.front() == ';') {
      inTextField_ = true;
      textLine_ = lineNumber;
      textTarget_ = valueTarget();
      text_.clear();
      textTooLong_ = false;
      headerInText_ = 0;
      appendTextLine(line_.substr(1), true);
      haveLine_ = false;
      return false;
    }
    while (true) {
      while (position_ < line_.size() && isBlank(line_[position_])) ++position_;
      if (position_ >= line_.size() || line_[position_] == '#') {
        haveLine_ = false;
        return false;
      }
      const char first = line_[position_];
      if (first == '\'' || first == '"') {
        size_t close = position_ + 1;
        while (true) {
          close = line_.find(first, close);
          if (close == std::string_view::npos) {
            throw SyntaxError{lineNumber,
                              first == '\'' ? "unterminated 'string'" : "unterminated \"string\""};
          }
          if (close + 1 >= line_.size() || isBlank(line_[close + 1]) || line_[close + 1] == '#') {
            break;
          }
          ++close;
        }
        const std::string_view text = line_.substr(position_ + 1, close - position_ - 1);
        position_ = close + 1;
        value(text, false, lineNumber);
        continue;
      }
      size_t end = position_;
      while (end < line_.size() && !isBlank(line_[end])) ++end;
      const std::string_view token = line_.substr(position_, end - position_);
      position_ = end;
      if (token.front() == '_') {
        tag(token, lineNumber);
      } else if (startsWithNoCase(token, "data_") || equalNoCase(token, "global_")) {
        try {
          endItems();
        } catch (const SyntaxError& error) {
          failSyntax(error);  // of the block that ends here
        }
        nextHeader_.emplace(std::string(token), lineNumber);
        return true;
      } else if (equalNoCase(token, "loop_")) {
        endItems();
        if (inFrame_ || blockOpen_) {
          mode_ = Mode::loopTags;
          loopLine_ = lineNumber;
          loopTargets_.clear();
          loopValues_ = 0;
        } else {
          throw SyntaxError{lineNumber, "expected block header (data_)"};
        }
      } else if (startsWithNoCase(token, "save_")) {
        endItems();
        if (!blockOpen_) throw SyntaxError{lineNumber, "expected block header (data_)"};
        if (token.size() > 5) {
          if (inFrame_) throw SyntaxError{lineNumber, "a save_ frame inside a save_ frame"};
          inFrame_ = true;
        } else if (inFrame_) {
          inFrame_ = false;
        } else {
          throw SyntaxError{lineNumber, "unnamed save_ frame"};
        }
      } else if (equalNoCase(token, "stop_")) {
        endItems();
      } else {
        const bool null = token == "?" || token == ".";
        value(token, null, lineNumber);
      }
    }
  }

  void appendTextLine(std::string_view text, bool first = false) {
    if (textTarget_ < 0 || textTooLong_) return;
    if (!first) text_ += '\n';
    if (text_.size() + text.size() > kMaxKeptValue) {
      textTooLong_ = true;
      return;
    }
    text_.append(text);
  }

  // Where the next value goes: the item of the pending tag or of the loop column; -1 when no
  // record needs it.
  int valueTarget() const {
    if (mode_ == Mode::items) return pendingTag_ ? pendingItem_ : -1;
    if (loopTargets_.empty()) return -1;
    return loopTargets_[loopValues_ % loopTargets_.size()];
  }

  void tag(std::string_view name, size_t lineNumber) {
    if (!blockOpen_) throw SyntaxError{lineNumber, "expected block header (data_)"};
    if (mode_ == Mode::loopTags) {
      loopTargets_.push_back(inFrame_ ? -1 : itemOfTag(name));
      if (loopTargets_.back() >= 0) keep(loopTargets_.back(), lineNumber);
      return;
    }
    endItems();
    pendingTag_ = true;
    pendingItem_ = inFrame_ ? -1 : itemOfTag(name);
    if (pendingItem_ >= 0) keep(pendingItem_, lineNumber);
  }

  // Notes that the item is given at `lineNumber`; a second one is an error (which value would
  // be meant?).
  void keep(int item, size_t lineNumber) {
    KeptValue& kept = values_[static_cast<size_t>(item)];
    if (kept.present) {
      if (blockError_.empty()) {
        failBlock(lineNumber, std::string(kItemTags[static_cast<size_t>(item)]) +
                                  " is given twice, at lines " + std::to_string(kept.line) +
                                  " and " + std::to_string(lineNumber));
      }
      return;
    }
    kept.present = true;
    kept.null = true;  // until its value comes
    kept.line = lineNumber;
  }

  void value(std::string_view text, bool null, size_t lineNumber) {
    if (mode_ == Mode::loopTags) {
      mode_ = Mode::loopValues;
      if (loopTargets_.empty()) throw SyntaxError{lineNumber, "a loop without tags"};
    }
    if (mode_ == Mode::loopValues) {
      const int target = loopTargets_[loopValues_ % loopTargets_.size()];
      const size_t row = loopValues_ / loopTargets_.size();
      ++loopValues_;
      if (target < 0) return;
      if (kindOfItem(target) == SymbolKind::operators) {
        if (!null && operators_[static_cast<size_t>(target)].size() < kMaxOperators) {
          operators_[static_cast<size_t>(target)].emplace_back(text);
        }
        return;
      }
      if (row == 0) store(target, text, null);
      return;
    }
    if (!pendingTag_) {
      if (!blockOpen_) throw SyntaxError{lineNumber, "expected block header (data_)"};
      throw SyntaxError{lineNumber, "a value without a tag"};
    }
    pendingTag_ = false;
    if (pendingItem_ < 0) return;
    if (kindOfItem(pendingItem_) == SymbolKind::operators) {
      if (!null) operators_[static_cast<size_t>(pendingItem_)].emplace_back(text);
      return;
    }
    store(pendingItem_, text, null);
  }

  void store(int item, std::string_view text, bool null) {
    KeptValue& kept = values_[static_cast<size_t>(item)];
    if (inTextFieldValue_ && textTooLong_) {
      if (blockError_.empty()) {
        failBlock(kept.line, std::string(kItemTags[static_cast<size_t>(item)]) +
                                 ": the value is longer than 64 KiB");
      }
      return;
    }
    kept.null = null;
    kept.text.assign(text);
    if (inTextFieldValue_) {
      // A text field's value stands on the lines between its ";" lines.
      const size_t first = kept.text.find_first_not_of(" \t\n");
      const size_t last = kept.text.find_last_not_of(" \t\n");
      kept.text =
          first == std::string::npos ? std::string() : kept.text.substr(first, last - first + 1);
    }
  }

  // A tag, keyword or the end ends a pending tag without value, and the values of a loop.
  void endItems() {
    pendingTag_ = false;  // its value stays null: "has no value" if a record needs it
    if (mode_ == Mode::loopValues && loopValues_ % loopTargets_.size() != 0) {
      const size_t line = loopLine_;
      mode_ = Mode::items;
      throw SyntaxError{line, "Wrong number of values in the loop"};
    }
    mode_ = Mode::items;
  }

  void openBlock(const std::string& header, size_t lineNumber) {
    blockOpen_ = true;
    blockIsGlobal_ = equalNoCase(header, "global_");
    blockName_ = blockIsGlobal_ ? std::string() : header.substr(5);
    blockLine_ = lineNumber;
    inFrame_ = false;
    mode_ = Mode::items;
    pendingTag_ = false;
    for (KeptValue& v : values_) {
      v.present = false;
      v.null = false;
      v.text.clear();
    }
    for (std::vector<std::string>& ops : operators_) ops.clear();
    // An error before the first block header spoils the first block.
    blockError_ = std::move(errorBeforeBlocks_);
    errorBeforeBlocks_.clear();
  }

  void failSyntax(const SyntaxError& error) {
    failBlock(error.line,
              "CIF syntax error at line " + std::to_string(error.line) + ": " + error.message);
  }

  void failBlock(size_t lineNumber, std::string message) {
    if (!blockOpen_) {
      if (errorBeforeBlocks_.empty()) {
        errorBeforeBlocks_ = std::move(message);
        errorBeforeBlocksLine_ = lineNumber;
      }
      return;
    }
    if (blockError_.empty()) blockError_ = std::move(message);
  }

  void endOfFile() {
    if (skipping_) return;
    if (inTextField_) {
      inTextField_ = false;
      std::string message =
          "CIF syntax error at line " + std::to_string(textLine_) + ": unterminated text field";
      if (headerInText_ > 0) {
        message += " (it runs to the end of the file, over the block header at line " +
                   std::to_string(headerInText_) + ")";
      }
      failBlock(textLine_, std::move(message));
      return;
    }
    try {
      endItems();
    } catch (const SyntaxError& error) {
      failSyntax(error);
    }
  }

  void makeRecord(CellRecord& record) {
    record.id = blockName_;
    setPlace(record, fileName_, blockLine_);
    if (!blockError_.empty()) return record.fail(blockError_);
    size_t core = 0, mmcif = 0;
    for (size_t k = 0; k < 6; ++k) {
      core += values_[kCoreCell + k].present;
      mmcif += values_[kMmcifCell + k].present;
    }
    if (core == 0 && mmcif == 0) {
      record.kind = RecordKind::skipped;
      record.message = "the block holds no cell";
      return;
    }
    const bool isMmcif = mmcif > core;
    const size_t first = isMmcif ? kMmcifCell : kCoreCell;
    for (size_t k = 0; k < 6; ++k) {
      const KeptValue& value = values_[first + k];
      const char* tag = kItemTags[first + k];
      if (!value.present) return record.fail(std::string("missing ") + tag);
      if (value.null || trimmed(value.text).empty()) {
        return record.fail(std::string(tag) + " has no value");
      }
      if (!readParameter(record, k, value.text, tag)) return;
    }
    if (isMmcif && isPlaceholder(record.input.cell)) {
      record.kind = RecordKind::skipped;
      record.message = "the 1 A P 1 placeholder cell of an entry without a crystal lattice";
      return;
    }
    // The dictionary's own items first, then the other's.
    const std::pair<int, int> core_items{kFirstSymmetry, kCoreSymmetryEnd};
    const std::pair<int, int> mmcif_items{kCoreSymmetryEnd, kMmcifSymmetryEnd};
    for (const auto& [begin, end] :
         isMmcif ? std::array{mmcif_items, core_items} : std::array{core_items, mmcif_items}) {
      for (int item = begin; item < end; ++item) {
        if (readSymmetry(record, item)) return;
      }
    }
    record.fail(isMmcif ? "no space-group symbol (_symmetry.space_group_name_H-M)"
                        : "no space-group symbol (_space_group_name_H-M_alt or "
                          "_symmetry_space_group_name_H-M)");
  }

  // The cell that entries without a crystal lattice carry.
  static bool isPlaceholder(const CellParameters& cell) {
    return cell.a == 1 && cell.b == 1 && cell.c == 1 && cell.alpha == 90 && cell.beta == 90 &&
           cell.gamma == 90;
  }

  // Takes the space group from the item when the block gives it a value: the reported
  // symmetry and the centring. False when the item is absent or blank.
  bool readSymmetry(CellRecord& record, int item) {
    const KeptValue& value = values_[static_cast<size_t>(item)];
    const char* tag = kItemTags[static_cast<size_t>(item)];
    const SymbolKind kind = kindOfItem(item);
    const std::vector<std::string>& operators = operators_[static_cast<size_t>(item)];
    if (kind == SymbolKind::operators
            ? operators.empty()
            : !value.present || value.null || trimmed(value.text).empty()) {
      return false;
    }
    ReportedSymmetry& reported = record.reported.emplace();
    reported.source = tag;
    std::optional<Centring> centring;
    if (kind == SymbolKind::operators) {
      reported.operators = operators;
      centring = centringOfOperators(operators);
      if (!centring) {
        record.fail(std::string(tag) + ": the symmetry operators give no lattice centring");
        return true;
      }
    } else {
      reported.symbol.assign(trimmed(value.text));
      if (kind == SymbolKind::number) {
        centring = centringOfSpaceGroupNumber(reported.symbol, record.input.cell);
        if (!centring) {
          record.fail(std::string(tag) + " " + quotedForMessage(reported.symbol) +
                      (spaceGroupNumberOf(reported.symbol)
                           ? ": the number leaves open which face or body is centred in the "
                             "setting of the cell (give the Hermann-Mauguin symbol)"
                           : ": no space-group number from 1 to 230"));
          return true;
        }
      } else {
        centring = centringOfSpaceGroup(reported.symbol, record.input.cell);
        if (!centring) {
          record.fail(std::string(tag) + " " + quotedForMessage(reported.symbol) +
                      ": no lattice letter P, A, B, C, F, I, R or H");
          return true;
        }
      }
    }
    record.input.centring = *centring;
    return true;
  }

  enum class Mode { items, loopTags, loopValues };

  LineSource& source_;
  std::string fileName_;
  // The line being read.
  std::string_view line_;
  size_t position_ = 0;
  bool haveLine_ = false;
  bool skipping_ = false;
  // The open block.
  bool blockOpen_ = false;
  bool blockIsGlobal_ = false;
  std::string blockName_;
  size_t blockLine_ = 0;
  std::string blockError_;
  std::optional<std::pair<std::string, size_t>> nextHeader_;  // its token and line
  std::string errorBeforeBlocks_;
  size_t errorBeforeBlocksLine_ = 0;
  std::array<KeptValue, kItemTags.size()> values_;
  std::array<std::vector<std::string>, kItemTags.size()> operators_;
  bool inFrame_ = false;
  // Items and loops.
  Mode mode_ = Mode::items;
  bool pendingTag_ = false;
  int pendingItem_ = -1;
  std::vector<int> loopTargets_;
  size_t loopValues_ = 0;
  size_t loopLine_ = 0;
  // A text field being read.
  bool inTextField_ = false;
  bool inTextFieldValue_ = false;
  bool textTooLong_ = false;
  int textTarget_ = -1;
  size_t headerInText_ = 0;  // the first line in the text field that looks like a block header
  size_t textLine_ = 0;
  std::string text_;
};

}  // namespace

std::unique_ptr<RecordReader> makeCifReader(LineSource& source, std::string fileName) {
  return std::make_unique<CifReader>(source, std::move(fileName));
}

}  // namespace durnix::formats
