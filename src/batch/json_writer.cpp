// JSON Lines: one object a cell (a stored matrix in a cell loop), in input order.
#include "batch/writers.h"
#include "formats/json_record.h"

namespace durnix::batch {
namespace {

class JsonWriter final : public RecordWriter {
 public:
  using RecordWriter::RecordWriter;

 private:
  void writeRecord(const CellRecord& record, const Analysis* analysis,
                   const screening::RecordScreening* screened, std::string_view error,
                   TextBuffer& out) const override {
    appendJsonRecord(out, record, analysis, screened, error, settings_);
  }
};

}  // namespace

std::unique_ptr<RecordWriter> makeJsonWriter(const OutputSettings& settings) {
  return std::make_unique<JsonWriter>(settings);
}

}  // namespace durnix::batch
