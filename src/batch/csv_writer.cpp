// CSV: a header row, then one row a cell with its first result, or one row a result.
#include "batch/writers.h"
#include "formats/csv_record.h"

namespace durnix::batch {
namespace {

class CsvWriter final : public RecordWriter {
 public:
  using RecordWriter::RecordWriter;

  void begin(TextBuffer& out) const override { out.append(csvHeader()); }

 private:
  void writeRecord(const CellRecord& record, const Analysis* analysis,
                   const screening::RecordScreening* screened, std::string_view error,
                   TextBuffer& out) const override {
    appendCsvRecord(out, record, analysis, screened, error, settings_);
  }
};

}  // namespace

std::unique_ptr<RecordWriter> makeCsvWriter(const OutputSettings& settings) {
  return std::make_unique<CsvWriter>(settings);
}

}  // namespace durnix::batch
