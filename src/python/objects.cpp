// The Python objects of an analysis: read-only views of one analysed record.
#include "python/objects.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cmath>

#include "formats/output_text.h"

namespace durnix::python {
namespace {

// A read-only numpy array of single-precision values with the given shape.
py::array floatArray(const float* values, std::vector<py::ssize_t> shape) {
  py::array_t<float> array(shape);
  std::copy_n(values, array.size(), array.mutable_data());
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return array;
}

py::array cellArray(const CellParameters& cell) {
  const float values[6] = {cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma};
  return floatArray(values, {6});
}

py::array matrixArray(const Matrix3& m) { return floatArray(m.element.data(), {3, 3}); }

// A lattice row [u v w] or (h k l) from three fields of an axis record.
py::array rowArray(const TwoFoldAxis& axis, int first) {
  py::array_t<int32_t> array(3);
  for (int k = 0; k < 3; ++k) {
    array.mutable_data()[k] = static_cast<int32_t>(std::lround(axis[first + k]));
  }
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return array;
}

// A numpy float32 scalar: the single-precision value itself, shown in its shortest form.
py::object floatScalar(float value) {
  static const py::object float32 = py::module_::import("numpy").attr("float32");
  return float32(value);
}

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
  for (size_t k = 0; k < 6; ++k) values[k] = record.su[k] < 0 ? NAN : record.su[k];
  return floatArray(values, {6});
}

py::object userMatrixOf(const formats::CellRecord& record) {
  if (record.input.centring != Centring::X) return py::none();
  return matrixArray(record.input.userMatrix);
}

// The views. Each holds the shared record; Analysis also the object it is (an entry).
struct AnalysisView {
  SharedRecord owner;
  size_t entry = 0;

  const AnalysedRecord::Entry& resolved() const {
    owner->resolve();
    return owner->entries[entry];
  }
  // The stored matrix's analysis; null for an error or skipped object.
  const CellAnalysis* cell() const {
    const int index = resolved().cell;
    return index < 0 ? nullptr : &owner->analysis->cells[static_cast<size_t>(index)];
  }
  size_t shownResults() const {
    const CellAnalysis* analysis = cell();
    if (analysis == nullptr) return 0;
    return owner->context.firstLevelOnly ? std::min<size_t>(analysis->results.size(), 1)
                                         : analysis->results.size();
  }
};

struct InputView {
  SharedRecord owner;
};

struct ReducedView {
  SharedRecord owner;
  size_t cell;
  const CellAnalysis& analysis() const { return owner->analysis->cells[cell]; }
};

struct AxisView {
  SharedRecord owner;
  size_t cell, axis;
  const TwoFoldAxis& get() const { return owner->analysis->cells[cell].axes[axis]; }
};

struct ResultView {
  SharedRecord owner;
  size_t cell, result;
  const ClassificationResult& get() const { return owner->analysis->cells[cell].results[result]; }
};

struct RecordView {
  std::shared_ptr<const formats::CellRecord> record;
};

std::string bravaisOf(const ClassificationResult& result) {
  return std::string(systemLetter(result.system)) + std::string(centringLetter(result.centring));
}

std::string resultText(const ClassificationResult& result) {
  return std::string(systemName(result.system)) + " " + bravaisOf(result) + " " +
         cellText(result.cell) + " " + (result.verdict == Verdict::metric ? "metric" : "pseudo") +
         " fom=" + shortestText(result.figureOfMerit);
}

std::string inputText(const formats::CellRecord& record) {
  return std::string(centringLetter(record.input.centring)) + " " + cellText(record.input.cell);
}

}  // namespace

void AnalysedRecord::resolve() {
  if (resolved) return;
  resolved = true;
  entries.clear();
  const bool stopped = record.kind == formats::RecordKind::cell && analysis;
  if (record.kind != formats::RecordKind::cell || !analysis || analysis->cells.empty()) {
    Entry entry;
    if (record.kind != formats::RecordKind::skipped) {
      entry.error = stopped ? std::string(stopReason(analysis->stop)) : record.message;
    }
    entries.push_back(std::move(entry));
    return;
  }
  for (size_t k = 0; k < analysis->cells.size(); ++k) {
    Entry entry;
    entry.cell = static_cast<int>(k);
    entry.error = stopReason(analysis->cells[k].stop);
    entries.push_back(std::move(entry));
  }
}

void analyseRecord(AnalysedRecord& analysed, const Settings& settings) {
  if (analysed.record.kind != formats::RecordKind::cell) return;
  try {
    analysed.analysis = analyse(analysed.record.input, settings);
  } catch (const std::exception& error) {
    analysed.analysis.reset();
    analysed.record.kind = formats::RecordKind::analysisError;
    analysed.record.message = std::string("the analysis failed: ") + error.what();
  }
}

py::list analysisObjects(const SharedRecord& analysed) {
  analysed->resolve();
  py::list objects;
  for (size_t k = 0; k < analysed->entries.size(); ++k) {
    objects.append(py::cast(AnalysisView{analysed, k}));
  }
  return objects;
}

py::object singleAnalysisObject(SharedRecord analysed) {
  return py::cast(AnalysisView{std::move(analysed), 0});
}

py::object recordObject(formats::CellRecord record) {
  return py::cast(RecordView{std::make_shared<const formats::CellRecord>(std::move(record))});
}

void defineObjects(py::module_& module) {
  py::class_<InputView>(module, "Input",
                        "The cell as given: its six parameters, their standard uncertainties, "
                        "the centring and, for centring X, the user matrix.")
      .def_property_readonly(
          "cell", [](const InputView& view) { return cellArray(view.owner->record.input.cell); },
          "a, b, c (Angstrom), alpha, beta, gamma (degrees) as analysed: numpy float32 (6,)")
      .def_property_readonly(
          "su", [](const InputView& view) { return suArray(view.owner->record); },
          "the six standard uncertainties (NaN where a value has none), or None when none has")
      .def_property_readonly(
          "centring",
          [](const InputView& view) {
            return std::string(centringLetter(view.owner->record.input.centring));
          },
          "the centring letter: P, A, B, C, I, F, R or X")
      .def_property_readonly(
          "user_matrix", [](const InputView& view) { return userMatrixOf(view.owner->record); },
          "for centring X the user matrix (row i: new axis i in terms of the input axes), "
          "numpy float32 (3, 3); else None")
      .def("__repr__",
           [](const InputView& view) { return "Input(" + inputText(view.owner->record) + ")"; });

  py::class_<ReducedView>(module, "Reduced",
                          "The primitive, Krivy-Gruber reduced cell and its transformation.")
      .def_property_readonly(
          "cell", [](const ReducedView& view) { return cellArray(view.analysis().reducedCell); },
          "the reduced cell: numpy float32 (6,)")
      .def_property_readonly(
          "volume",
          [](const ReducedView& view) { return floatScalar(view.analysis().reducedVolume); },
          "its volume (Angstrom^3)")
      .def_property_readonly(
          "matrix",
          [](const ReducedView& view) { return matrixArray(view.analysis().reductionMatrix); },
          "the reduced axes in terms of the input axes (rows), numpy float32 (3, 3)")
      .def("__repr__", [](const ReducedView& view) {
        return "Reduced(P " + cellText(view.analysis().reducedCell) +
               " volume=" + shortestText(view.analysis().reducedVolume) + ")";
      });

  py::class_<AxisView>(module, "Axis",
                       "A two-fold axis: a direct lattice row and the reciprocal row that "
                       "coincides with it within the criterion.")
      .def_property_readonly(
          "direct", [](const AxisView& view) { return rowArray(view.get(), 1); },
          "the direct row [u v w]: numpy int32 (3,)")
      .def_property_readonly(
          "reciprocal", [](const AxisView& view) { return rowArray(view.get(), 10); },
          "the reciprocal row (h k l): numpy int32 (3,)")
      .def_property_readonly(
          "deviation", [](const AxisView& view) { return floatScalar(view.get()[7]); },
          "the angle between the two rows (degrees)")
      .def_property_readonly(
          "length", [](const AxisView& view) { return floatScalar(view.get()[8]); },
          "the length of the direct row (Angstrom)")
      .def("__repr__", [](const AxisView& view) {
        const TwoFoldAxis& axis = view.get();
        const auto row = [&](int first) {
          return std::to_string(std::lround(axis[first])) + " " +
                 std::to_string(std::lround(axis[first + 1])) + " " +
                 std::to_string(std::lround(axis[first + 2]));
        };
        return "Axis([" + row(1) + "] (" + row(10) + ") deviation=" + shortestText(axis[7]) +
               " length=" + shortestText(axis[8]) + ")";
      });

  py::class_<ResultView>(module, "Result",
                         "One result of the descent: a crystal system, its conventional cell "
                         "and how well the cell fits it.")
      .def_property_readonly(
          "system", [](const ResultView& view) { return systemName(view.get().system); },
          "the crystal system: triclinic, monoclinic, orthorhombic, tetragonal, trigonal, "
          "hexagonal or cubic")
      .def_property_readonly(
          "code", [](const ResultView& view) { return systemLetter(view.get().system); },
          "the system's letter in the Bravais symbol: a, m, o, t, h or c")
      .def_property_readonly(
          "centring", [](const ResultView& view) { return centringLetter(view.get().centring); },
          "the conventional cell's centring: P, A, B, C, I, F or R")
      .def_property_readonly(
          "bravais", [](const ResultView& view) { return bravaisOf(view.get()); },
          "the Bravais symbol (mC, oI, hR, ...)")
      .def_property_readonly(
          "cell", [](const ResultView& view) { return cellArray(view.get().cell); },
          "the conventional cell: numpy float32 (6,)")
      .def_property_readonly(
          "volume", [](const ResultView& view) { return floatScalar(view.get().volume); },
          "its volume (Angstrom^3)")
      .def_property_readonly(
          "matrix", [](const ResultView& view) { return matrixArray(view.get().transform); },
          "the conventional axes in terms of the input axes (row i: new axis i), numpy "
          "float32 (3, 3)")
      .def_property_readonly(
          "inverse", [](const ResultView& view) { return matrixArray(view.get().inverse); },
          "the matrix's inverse by rows (its transpose turns fractional coordinates of the "
          "input cell into those of the conventional cell)")
      .def_property_readonly(
          "fom", [](const ResultView& view) { return floatScalar(view.get().figureOfMerit); },
          "the figure of merit: the largest deviation of the axes in use (degrees)")
      .def_property_readonly(
          "verdict",
          [](const ResultView& view) {
            return view.get().verdict == Verdict::metric ? "metric" : "pseudo";
          },
          "metric: the figure of merit is within the experimental error; pseudo: only within "
          "the 2-axis criterion")
      .def("__repr__",
           [](const ResultView& view) { return "Result(" + resultText(view.get()) + ")"; });

  py::class_<AnalysisView>(
      module, "Analysis",
      "The analysis of one cell (in a super-cell or sub-cell search: through one stored "
      "matrix). Its attributes are named as the fields of the batch program's JSON Lines "
      "record; to_dict() gives that record.")
      .def_property_readonly(
          "id", [](const AnalysisView& view) { return view.owner->record.name(); },
          "the record's id: its id in the file, else its place; empty for a cell given in "
          "Python")
      .def_property_readonly(
          "place", [](const AnalysisView& view) { return view.owner->record.place; },
          "file:line of the record; empty for a cell given in Python")
      .def_property_readonly(
          "stored_matrix",
          [](const AnalysisView& view) -> py::object {
            const CellAnalysis* cell = view.cell();
            if (cell == nullptr || view.owner->context.loop == CellLoop::none) return py::none();
            return py::int_(
                cell->storedMatrix -
                storedMatrixRange(view.owner->context.loop, view.owner->context.determinantLimit)
                    .first +
                1);
          },
          "in a super-cell or sub-cell search, the stored matrix's position in the loop "
          "(1, 2, ...); else None")
      .def_property_readonly(
          "determinant_class",
          [](const AnalysisView& view) -> py::object {
            const CellAnalysis* cell = view.cell();
            if (cell == nullptr || view.owner->context.loop == CellLoop::none) return py::none();
            return py::int_(cell->determinantClass);
          },
          "in a cell loop, the stored matrix's determinant (super-cells) or 1/determinant "
          "(sub-cells); else None")
      .def_property_readonly(
          "stored_transform",
          [](const AnalysisView& view) -> py::object {
            const CellAnalysis* cell = view.cell();
            if (cell == nullptr || view.owner->context.loop == CellLoop::none) return py::none();
            return matrixArray(storedMatrix(cell->storedMatrix));
          },
          "in a cell loop, the stored matrix by rows; else None")
      .def_property_readonly(
          "input",
          [](const AnalysisView& view) -> py::object {
            if (!view.owner->record.hasCell()) return py::none();
            return py::cast(InputView{view.owner});
          },
          "the cell as given (Input), or None when no cell could be read")
      .def_property_readonly(
          "reduced",
          [](const AnalysisView& view) -> py::object {
            const CellAnalysis* cell = view.cell();
            if (cell == nullptr || !cell->reduced) return py::none();
            return py::cast(ReducedView{view.owner, static_cast<size_t>(view.resolved().cell)});
          },
          "the reduced cell (Reduced), or None without a reduction")
      .def_property_readonly(
          "axes",
          [](const AnalysisView& view) {
            const CellAnalysis* cell = view.cell();
            const size_t count = cell == nullptr ? 0 : cell->axes.size();
            py::tuple axes(count);
            for (size_t k = 0; k < count; ++k) {
              axes[k] =
                  py::cast(AxisView{view.owner, static_cast<size_t>(view.resolved().cell), k});
            }
            return axes;
          },
          "every two-fold axis found (a tuple of Axis)")
      .def_property_readonly(
          "results",
          [](const AnalysisView& view) {
            const size_t count = view.shownResults();
            py::tuple results(count);
            for (size_t k = 0; k < count; ++k) {
              results[k] =
                  py::cast(ResultView{view.owner, static_cast<size_t>(view.resolved().cell), k});
            }
            return results;
          },
          "the descent: the results from the highest symmetry down (a tuple of Result); with "
          "levels='first' the first only")
      .def_property_readonly(
          "error", [](const AnalysisView& view) { return textOrNone(view.resolved().error); },
          "why the cell has no (further) result, else None")
      .def_property_readonly(
          "skipped",
          [](const AnalysisView& view) -> py::object {
            if (view.owner->record.kind != formats::RecordKind::skipped) return py::none();
            return textOrNone(view.owner->record.message);
          },
          "why a record of a file holds no cell to analyse, else None")
      .def("__repr__", [](const AnalysisView& view) {
        const formats::CellRecord& record = view.owner->record;
        std::string text = "Analysis(";
        if (!record.id.empty() || !record.place.empty()) text += record.name() + ": ";
        text += record.hasCell() ? inputText(record) : std::string("no cell");
        const CellAnalysis* cell = view.cell();
        const size_t shown = view.shownResults();
        for (size_t k = 0; k < shown; ++k) {
          const ClassificationResult& result = cell->results[k];
          text += (k == 0 ? " -> " : ", ") + bravaisOf(result) + " " +
                  (result.verdict == Verdict::metric ? "metric" : "pseudo") +
                  " fom=" + shortestText(result.figureOfMerit);
        }
        const std::string& error = view.resolved().error;
        if (!error.empty()) text += "; error: " + error;
        if (record.kind == formats::RecordKind::skipped) text += "; skipped: " + record.message;
        return text + ")";
      });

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
            if (!view.record->hasCell()) return py::none();
            return cellArray(view.record->input.cell);
          },
          "a, b, c, alpha, beta, gamma as read (numpy float32 (6,)), or None")
      .def_property_readonly(
          "su",
          [](const RecordView& view) -> py::object {
            if (!view.record->hasCell()) return py::none();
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
      .def("__repr__", [](const RecordView& view) {
        const formats::CellRecord& record = *view.record;
        std::string text = "Record(" + record.name();
        if (record.place != record.name()) text += " (" + record.place + ")";
        text += ": ";
        if (record.hasCell()) {
          text += inputText(record);
        } else {
          text += std::string(kindName(record.kind)) + " " + record.message;
        }
        return text + ")";
      });
}

}  // namespace durnix::python
