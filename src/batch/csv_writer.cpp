// CSV: a header row, then one row a cell with its first result, or one row a result.
#include <string>

#include "batch/writers.h"
#include "formats/output_text.h"

namespace durnix::batch {
namespace {

constexpr const char* kHeader =
    "id,place,stored_matrix,determinant_class,"
    "input_a,input_b,input_c,input_alpha,input_beta,input_gamma,"
    "su_a,su_b,su_c,su_alpha,su_beta,su_gamma,input_centring,"
    "reduced_a,reduced_b,reduced_c,reduced_alpha,reduced_beta,reduced_gamma,reduced_volume,"
    "level,system,code,centring,a,b,c,alpha,beta,gamma,volume,"
    "m11,m12,m13,m21,m22,m23,m31,m32,m33,fom,verdict,error,skipped\n";

void appendNumbers(TextBuffer& out, const CellParameters& cell) {
  for (size_t k = 0; k < 6; ++k) {
    out += ',';
    appendShortest(out, parameter(cell, k));
  }
}

// `count` empty fields.
void appendEmpty(TextBuffer& out, size_t count) { out.append(count, ','); }

class CsvWriter final : public RecordWriter {
 public:
  using RecordWriter::RecordWriter;

  void begin(TextBuffer& out) const override { out.append(kHeader); }

 private:
  void writeRecord(const CellRecord& record, const Analysis* analysis, std::string_view error,
                   TextBuffer& out) const override {
    if (analysis == nullptr) return writeRow(record, nullptr, nullptr, 0, error, out);
    for (const CellAnalysis& cell : analysis->cells) {
      const size_t shown = shownResults(cell);
      const std::string_view stop = stopReason(cell.stop);
      if (shown == 0) writeRow(record, &cell, nullptr, 0, stop, out);
      for (size_t n = 0; n < shown; ++n) {
        // The stop belongs to the last row of the stored matrix.
        writeRow(record, &cell, &cell.results[n], n + 1, n + 1 == shown ? stop : std::string_view(),
                 out);
      }
    }
  }

  void writeRow(const CellRecord& record, const CellAnalysis* cell,
                const ClassificationResult* result, size_t level, std::string_view error,
                TextBuffer& out) const {
    appendCsvField(out, record.name());
    out += ',';
    appendCsvField(out, record.place);
    out += ',';
    if (cell != nullptr && inLoop()) {
      out.append(std::to_string(loopPosition(*cell)));
      out += ',';
      out.append(std::to_string(cell->determinantClass));
    } else {
      out += ',';
    }
    if (record.hasCell()) {
      appendNumbers(out, record.input.cell);
      for (float su : record.su) {
        out += ',';
        if (su >= 0) appendShortest(out, su);
      }
      out += ',';
      out.append(centringLetter(record.input.centring));
    } else {
      appendEmpty(out, 13);
    }
    if (cell != nullptr && cell->reduced) {
      appendNumbers(out, cell->reducedCell);
      out += ',';
      appendShortest(out, cell->reducedVolume);
    } else {
      appendEmpty(out, 7);
    }
    if (result != nullptr) {
      out += ',';
      out.append(std::to_string(level));
      out += ',';
      out.append(systemName(result->system));
      out += ',';
      out.append(systemLetter(result->system));
      out += ',';
      out.append(centringLetter(result->centring));
      appendNumbers(out, result->cell);
      out += ',';
      appendShortest(out, result->volume);
      for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
          out += ',';
          appendShortest(out, result->transform(i, j));
        }
      }
      out += ',';
      appendShortest(out, result->figureOfMerit);
      out.append(result->verdict == Verdict::metric ? ",metric" : ",pseudo");
    } else {
      appendEmpty(out, 22);
    }
    out += ',';
    appendCsvField(out, error);
    out += ',';
    if (record.kind == RecordKind::skipped) appendCsvField(out, record.message);
    out += '\n';
  }
};

}  // namespace

std::unique_ptr<RecordWriter> makeCsvWriter(const OutputSettings& settings) {
  return std::make_unique<CsvWriter>(settings);
}

}  // namespace durnix::batch
