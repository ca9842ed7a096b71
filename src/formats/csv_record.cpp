// The CSV rows of a record.
#include "formats/csv_record.h"

#include <string>

namespace durnix::formats {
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
    appendRecordNumber(out, parameter(cell, k));
  }
}

// `count` empty fields.
void appendEmpty(TextBuffer& out, size_t count) { out.append(count, ','); }

// Writes the rows of one record with the settings in force.
class CsvRecord {
 public:
  explicit CsvRecord(const RecordSettings& settings) : settings_(settings) {}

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
        if (su >= 0) appendRecordNumber(out, su);
      }
      out += ',';
      out.append(centringLetter(record.input.centring));
    } else {
      appendEmpty(out, 13);
    }
    if (cell != nullptr && cell->reduced) {
      appendNumbers(out, cell->reducedCell);
      out += ',';
      appendRecordNumber(out, cell->reducedVolume);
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
      appendRecordNumber(out, result->volume);
      for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
          out += ',';
          appendRecordNumber(out, recordMatrixElement(result->transform(i, j)));
        }
      }
      out += ',';
      appendRecordNumber(out, result->figureOfMerit);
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

 private:
  int loopPosition(const CellAnalysis& cell) const {
    return formats::loopPosition(cell, settings_);
  }
  bool inLoop() const { return settings_.loop != CellLoop::none; }

  const RecordSettings& settings_;
};

}  // namespace

std::string_view csvHeader() { return kHeader; }

void appendCsvRecord(TextBuffer& out, const CellRecord& record, const Analysis* analysis,
                     std::string_view error, const RecordSettings& settings) {
  const CsvRecord writer(settings);
  if (analysis == nullptr) return writer.writeRow(record, nullptr, nullptr, 0, error, out);
  for (const CellAnalysis& cell : analysis->cells) {
    const size_t shown = shownResults(cell, settings.levels);
    const std::string_view stop = stopReason(cell.stop);
    if (shown == 0) writer.writeRow(record, &cell, nullptr, 0, stop, out);
    for (size_t n = 0; n < shown; ++n) {
      // The stop belongs to the last row of the stored matrix.
      writer.writeRow(record, &cell, &cell.results[n], n + 1,
                      n + 1 == shown ? stop : std::string_view(), out);
    }
  }
}

std::string csvRecord(const CellRecord& record, const Analysis* analysis,
                      const RecordSettings& settings) {
  TextBuffer out;
  appendWholeRecord(out, record, analysis, settings, appendCsvRecord);
  return out.str();
}

}  // namespace durnix::formats
