// The summary for screening: one tab-separated line a cell (a stored matrix in a cell loop)
// with the first "metrically" and the first pseudo-symmetric result of its descent, and at the
// end a tally of the Bravais types found.
#include <string>

#include "batch/writers.h"

namespace durnix::batch {
namespace {

std::string bravaisOf(const ClassificationResult& result) {
  std::string symbol(systemLetter(result.system));
  symbol.append(centringLetter(result.centring));
  return symbol;
}

// A text of the line's own columns: control characters (tabs and line ends among them) as
// U+FFFD, so that a line stays one line of its columns.
void appendColumn(TextBuffer& out, std::string_view text) {
  out += '\t';
  appendValidUtf8(out, text, Controls::replace);
}

class SummaryWriter final : public RecordWriter {
 public:
  using RecordWriter::RecordWriter;

  void begin(TextBuffer& out) const override {
    out.append(
        "# id\tplace\tstored_matrix\tinput\tmetric\tmetric_fom\tpseudo\tpseudo_fom\tflag\t"
        "error\n");
  }

  void end(const Tally& tally, TextBuffer& out) const override {
    out.append("# Bravais types of the first metric results:");
    for (size_t k = 0; k < kBravaisTypes.size(); ++k) {
      if (tally.bravais[k] == 0) continue;
      out += ' ';
      out.append(kBravaisTypes[k]);
      out += ' ';
      out.append(std::to_string(tally.bravais[k]));
    }
    if (tally.bravais.back() > 0) out.append(" none " + std::to_string(tally.bravais.back()));
    out += '\n';
  }

 private:
  void writeRecord(const CellRecord& record, const Analysis* analysis,
                   const screening::RecordScreening*, std::string_view error,
                   TextBuffer& out) const override {
    if (analysis == nullptr) return writeLine(record, nullptr, error, out);
    for (const CellAnalysis& cell : analysis->cells) {
      writeLine(record, &cell, stopReason(cell.stop), out);
    }
  }

  void writeLine(const CellRecord& record, const CellAnalysis* cell, std::string_view error,
                 TextBuffer& out) const {
    appendValidUtf8(out, record.name(), Controls::replace);
    appendColumn(out, record.place);
    out += '\t';
    if (cell != nullptr && inLoop()) out.append(std::to_string(loopPosition(*cell)));
    out += '\t';
    if (record.hasCell()) out.append(centringLetter(record.input.centring));
    const ClassificationResult* metric = nullptr;
    const ClassificationResult* pseudo = nullptr;
    if (cell != nullptr) {
      for (const ClassificationResult& result : cell->results) {
        if (result.verdict == Verdict::metric && metric == nullptr) metric = &result;
        if (result.verdict == Verdict::pseudo && pseudo == nullptr) pseudo = &result;
      }
    }
    for (const ClassificationResult* result : {metric, pseudo}) {
      out += '\t';
      if (result == nullptr) {
        out += '\t';
        continue;
      }
      out.append(bravaisOf(*result));
      out += '\t';
      appendRecordNumber(out, result->figureOfMerit);
    }
    out += '\t';  // the flag: set by the screening of the collection
    appendColumn(out,
                 record.kind == RecordKind::skipped ? std::string_view(record.message) : error);
    out += '\n';
  }
};

}  // namespace

std::unique_ptr<RecordWriter> makeSummaryWriter(const OutputSettings& settings) {
  return std::make_unique<SummaryWriter>(settings);
}

}  // namespace durnix::batch
