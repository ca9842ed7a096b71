// The Python objects of an analysis: Analysis, Input, Reduced, Axis, Result and Record, views
// of one analysed record that they share. Their attributes are named as the JSON Lines record
// names its fields, and to_dict() is that record itself.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "formats/record.h"
#include "python/arguments.h"

namespace durnix::python {

// How the records of a run are written: the levels shown and the cell loop.
struct RecordContext {
  bool firstLevelOnly = false;
  CellLoop loop = CellLoop::none;
  int determinantLimit = 1;
};

// One record with its analysis, as the batch program writes it: one object a stored matrix,
// or one error or skipped object.
struct AnalysedRecord {
  formats::CellRecord record;
  std::optional<Analysis> analysis;  // none when the record was not analysed
  RecordContext context;

  // What the written record holds: for each object, its stored matrix's analysis (an index
  // into analysis->cells; -1 for an error or skipped object), its error and its JSON text.
  struct Entry {
    int cell = -1;
    std::string error;
    std::string json;
  };
  std::vector<Entry> entries;
  bool resolved = false;

  // Writes the record (once) and fills `entries`.
  void resolve();
};

using SharedRecord = std::shared_ptr<AnalysedRecord>;

// The record's analysis: runs the core on a record of kind cell, as the batch program does
// (an exception from the core makes the record an analysis error).
void analyseRecord(AnalysedRecord& analysed, const Settings& settings);

// The Python objects of an analysed record: one Analysis, or one a stored matrix in a loop.
py::list analysisObjects(const SharedRecord& analysed);
// The single Analysis of a record outside a cell loop, left to be written when first used.
py::object singleAnalysisObject(SharedRecord analysed);

// A Record of the readers, without analysis.
py::object recordObject(formats::CellRecord record);

// Registers the classes in the module.
void defineObjects(py::module_& module);

}  // namespace durnix::python
