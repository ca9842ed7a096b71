// An analysed record as the package holds it: the record, its analysis and the JSON Lines
// text that the formats layer writes of them, which the package's Analysis objects read.
// And the Record objects of the readers.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "formats/json_record.h"
#include "formats/record.h"
#include "python/arguments.h"

namespace durnix::python {

namespace py = pybind11;

// One record with its analysis.
struct AnalysedRecord {
  formats::CellRecord record;
  std::optional<Analysis> analysis;  // none when the record was not analysed
  formats::RecordSettings settings;

  // The JSON Lines text of the record, whole (one line an object: one a stored matrix in a
  // cell loop), written once, when first asked for. Needs no GIL.
  const std::string& json();

 private:
  std::optional<std::string> json_;
};

using SharedRecord = std::shared_ptr<AnalysedRecord>;

// How the record of an analysis with these options is written.
formats::RecordSettings recordSettingsOf(const AnalysisOptions& options);

// Runs the core on a record of kind cell, as the batch program does: an exception from the
// core makes the record an analysis error.
void analyseRecord(AnalysedRecord& analysed, const Settings& settings);

// The Python handle of an analysed record (durnix._durnix.AnalysedRecord).
py::object recordHandle(SharedRecord analysed);

// A Record of the readers, without analysis.
py::object recordObject(formats::CellRecord record);

// Registers the classes in the module.
void defineObjects(py::module_& module);

}  // namespace durnix::python
