// The Python objects of an analysis: read-only views of one analysed record.
#include "python/objects.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>

#include "formats/output_text.h"
#include "python/arguments.h"
#include "screening/screening.h"

namespace durnix::python {
namespace {

// A read-only numpy array of single-precision values with the given shape.
py::array floatArray(const float* values, std::vector<py::ssize_t> shape) {
  // The product of the shape decides how many floats are read from values: {6} reads six, {3, 3}
  // reads nine. The caller's buffer must hold at least that many. The array owns its copy, so the
  // buffer may be a local.
  py::array_t<float> array(shape);
  std::copy_n(values, array.size(), array.mutable_data());
  // Cleared only after the copy, because mutable_data() throws on an array that is not writeable.
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return array;
}

// Gathers the separate members into one contiguous buffer, in the order that the cell property
// promises to Python.
py::array cellArray(const CellParameters& cell) {
  const float values[6] = {cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma};
  return floatArray(values, {6});
}

// The nine elements go over in storage order, and numpy's default C layout takes the first three
// as row 0.
py::array matrixArray(const Matrix3& m) { return floatArray(m.element.data(), {3, 3}); }

// An empty text and an absent one look the same to Python: both become None.
py::object textOrNone(std::string_view text) {
  if (text.empty()) return py::none();
  return py::str(text.data(), text.size());
}

// "[11.432, 6.603, 10.259, 90, 111.88, 90]" for a repr.
std::string cellText(const CellParameters& cell) {
  std::string text = "[";
  for (size_t k = 0; k < 6; ++k) {
    if (k > 0) text += ", ";
    text += shortestText(formats::parameter(cell, k));
  }
  return text + "]";
}

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when a kind is added. analysisError leaves the switch for the final return, which also gives the
// function a result on every path.
const char* kindName(formats::RecordKind kind) {
  switch (kind) {
    case formats::RecordKind::cell:
      return "cell";
    case formats::RecordKind::readError:
      return "read_error";
    case formats::RecordKind::skipped:
      return "skipped";
    case formats::RecordKind::fileError:
      return "file_error";
    case formats::RecordKind::analysisError:
      break;
  }
  return "analysis_error";
}

// The cell as read, shared by Input and Record.
py::object suArray(const formats::CellRecord& record) {
  if (!record.hasSu()) return py::none();
  float values[6];
  // A negative uncertainty marks a value that has none, and Python sees it as NaN. For example,
  // 0.002 and -1 become 0.002 and NaN, while 0 stays 0 as a stated uncertainty.
  for (size_t k = 0; k < 6; ++k) values[k] = record.su[k] < 0 ? NAN : record.su[k];
  return floatArray(values, {6});
}

// The matrix counts for centring X only, so for the other centrings Python gets None and not the
// matrix that the record still holds.
py::object userMatrixOf(const formats::CellRecord& record) {
  if (record.input.centring != Centring::X) return py::none();
  return matrixArray(record.input.userMatrix);
}

// What a Python Record wraps. Copying a view copies only the pointer, and the const record keeps
// the properties read-only.
struct RecordView {
  std::shared_ptr<const formats::CellRecord> record;
};

// The centring letter, then the cell, as in "P [11.432, 6.603, 10.259, 90, 111.88, 90]".
std::string inputText(const formats::CellRecord& record) {
  return std::string(centringLetter(record.input.centring)) + " " + cellText(record.input.cell);
}

}  // namespace

// The text is kept after the first call, so record, analysis and settings must be final by then:
// later changes to them would not show. There is no lock, so the first call for a record must not
// overlap another. The reference stays valid as long as the record lives.
const std::string& AnalysedRecord::json() {
  if (!json_) {
    formats::TextBuffer out;
    // A record without an analysis, such as a skipped one or one whose analysis failed, is written
    // with a null analysis.
    formats::appendWholeRecord(out, record, analysis ? &*analysis : nullptr, settings,
                               formats::appendJsonRecord);
    json_ = out.str();
  }
  return *json_;
}

// The result serves both steps that follow: analyseRecord takes the screening settings from it,
// and json() passes the whole of it to the writer.
formats::RecordSettings recordSettingsOf(const AnalysisOptions& options) {
  formats::RecordSettings settings;
  settings.levels = options.levels;
  settings.loop = options.settings.loop;
  settings.determinantLimit = options.settings.determinantLimit;
  // The screening runs with the criteria of the analysis.
  settings.analysis = options.settings;
  settings.screening = options.screening;
  return settings;
}

// analysed.settings must be filled in before the call, because the screening settings are read
// from there and not from the settings argument. No Python object is touched, so it can run with
// the GIL released.
void analyseRecord(AnalysedRecord& analysed, const Settings& settings) {
  // Records without a cell to analyse keep their kind and message, and their analysis stays empty.
  if (analysed.record.kind != formats::RecordKind::cell) return;
  try {
    analysed.analysis =
        screening::analyseRecord(analysed.record.input, settings, analysed.settings.screening);
  } catch (const std::exception& error) {
    // Ensures that a record marked as an analysis error carries no analysis, even if it held one
    // before this call. The failure stays with this record, so the others of a file are still
    // analysed.
    analysed.analysis.reset();
    analysed.record.kind = formats::RecordKind::analysisError;
    analysed.record.message = std::string("the analysis failed: ") + error.what();
  }
}

// SharedRecord is also the holder type of the registered class, so Python shares ownership of this
// very object and the record is not copied.
py::object recordHandle(SharedRecord analysed) { return py::cast(std::move(analysed)); }

// The record is moved into shared, constant storage, so the caller's object is used up.
py::object recordObject(formats::CellRecord record) {
  return py::cast(RecordView{std::make_shared<const formats::CellRecord>(std::move(record))});
}

// Must run before recordHandle or recordObject is called: py::cast can only convert types that are
// already registered.
void defineObjects(py::module_& module) {
  py::class_<AnalysedRecord, SharedRecord>(
      module, "AnalysedRecord", "A record with its analysis, written as JSON Lines on demand.")
      .def(
          "json",
          [](AnalysedRecord& self) {
            // The first access writes the text and later ones reuse it, but each call copies it
            // into a new Python string.
            const std::string& json = self.json();
            return py::str(json.data(), json.size());
          },
          "the JSON Lines text of the record: one line an object");

  py::class_<RecordView>(module, "Record",
                         "One record of a file as the readers give it: where it came from, "
                         "the cell as read, or why there is none.")
      .def_property_readonly(
          "id", [](const RecordView& view) { return view.record->name(); },
          "the table's id, the CIF data block, the SHELX title, the PDB id code; else the "
          "place")
      .def_property_readonly(
          "place", [](const RecordView& view) { return view.record->place; }, "file:line")
      .def_property_readonly(
          "kind", [](const RecordView& view) { return kindName(view.record->kind); },
          "cell (a cell to analyse), read_error (its cell could not be read), skipped (it "
          "holds no crystallographic cell) or file_error (the file could not be read on)")
      .def_property_readonly(
          "cell",
          [](const RecordView& view) -> py::object {
            // Tested first here and in the other properties of the cell, so that a record without
            // one gives None and not whatever its input fields hold.
            if (!view.record->hasCell()) return py::none();
            return cellArray(view.record->input.cell);
          },
          "a, b, c, alpha, beta, gamma as read (numpy float32 (6,)), or None")
      .def_property_readonly(
          "su",
          [](const RecordView& view) -> py::object {
            if (!view.record->hasCell()) return py::none();
            // None can thus mean two things: the record has no cell, or its cell has no
            // uncertainties.
            return suArray(*view.record);
          },
          "the standard uncertainties (NaN where a value has none), or None when none has")
      .def_property_readonly(
          "centring",
          [](const RecordView& view) -> py::object {
            if (!view.record->hasCell()) return py::none();
            return py::str(std::string(centringLetter(view.record->input.centring)));
          },
          "the centring letter P, A, B, C, I, F, R or X, or None")
      .def_property_readonly(
          "user_matrix",
          [](const RecordView& view) -> py::object {
            if (!view.record->hasCell()) return py::none();
            return userMatrixOf(*view.record);
          },
          "for centring X the matrix the cell is transformed by, else None")
      .def_property_readonly(
          "message", [](const RecordView& view) { return textOrNone(view.record->message); },
          "why the record could not be read or was skipped, else None")
      .def_property_readonly(
          "reported",
          [](const RecordView& view) -> py::object {
            if (!view.record->reported) return py::none();
            const formats::ReportedSymmetry& reported = *view.record->reported;
            // A new dict for each access, so changes made to it in Python do not reach the record.
            py::dict symmetry;
            symmetry["symbol"] = reported.symbol;
            symmetry["source"] = reported.source;
            // py::cast turns the vector into a list, and the tuple around it makes the sequence
            // immutable.
            symmetry["operators"] = py::tuple(py::cast(reported.operators));
            return symmetry;
          },
          "the space group the record states, as the file writes it: a dict of symbol (a "
          "Hermann-Mauguin or Hall symbol, a number, or for SHELX the LATT value), source (the "
          "CIF item, CRYST1, LATT/SYMM) and operators (as written); None when it states none")
      .def_property_readonly(
          "notes", [](const RecordView& view) { return py::tuple(py::cast(view.record->notes)); },
          "remarks on how the record was read, each a sentence")
      .def_property_readonly(
          "notices",
          [](const RecordView& view) {
            py::list texts;
            for (const formats::FileNotice& notice : view.record->notices) {
              texts.append(notice.text);
            }
            return py::tuple(texts);
          },
          "messages about the file that the record is the first to concern")
      .def("__repr__", [](const RecordView& view) {
        const formats::CellRecord& record = *view.record;
        std::string text = "Record(" + record.name();
        // name() can be the place itself when the record has no id, and this test keeps it from
        // being printed twice. An id "quartz" at "cells.csv:3" gives "Record(quartz (cells.csv:3):
        // ...".
        if (record.place != record.name()) text += " (" + record.place + ")";
        text += ": ";
        if (record.hasCell()) {
          text += inputText(record);
        } else {
          // Without a cell the kind and the message take its place, as in "Record(cells.csv:3:
          // skipped ...)".
          text += std::string(kindName(record.kind)) + " " + record.message;
        }
        return text + ")";
      });
}

}  // namespace durnix::python
