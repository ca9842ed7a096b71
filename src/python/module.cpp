// The extension module durnix._durnix: the analysis of one cell, of many on C++ threads, and
// of the records of crystallographers' files, for the package durnix.
#include <pybind11/pybind11.h>

#include "python/analyse_many.h"
#include "python/arguments.h"
#include "python/objects.h"
#include "python/reading.h"
#include "tables/test_data.h"

namespace durnix::python {
namespace {

py::object analyseOne(const py::object& cell, const py::object& centring,
                      const py::object& criterion, const py::object& error,
                      const py::object& levels, const py::object& super, const py::object& sub,
                      const py::object& matrix) {
  auto analysed = std::make_shared<AnalysedRecord>();
  analysed->record.input.cell = cellOf(cell);
  analysed->record.input.centring = centringOf(centring);
  const AnalysisOptions options = optionsOf(criterion, error, levels, super, sub, matrix);
  if (options.hasUserMatrix) {
    if (analysed->record.input.centring != Centring::X) {
      throw ArgumentError("matrix is used for centring X only, and the centring is " +
                          py::repr(centring).cast<std::string>());
    }
    analysed->record.input.userMatrix = options.userMatrix;
  }
  analysed->settings = recordSettingsOf(options);
  {
    py::gil_scoped_release release;
    analyseRecord(*analysed, options.settings);
  }
  return recordHandle(std::move(analysed));
}

// The built-in test sets as the console holds them: label, the six values as decimal texts and
// the lattice letter, for the tests of the package.
py::list testCells() {
  py::list cells;
  for (int n = 1; n <= kTestCount; ++n) {
    const TestDataSet& record = testRecord(n);
    py::list values;
    for (const char* value : record.cell) values.append(value);
    cells.append(py::make_tuple(record.label, values,
                                centringLetter(static_cast<Centring>(record.latticeIndex))));
  }
  return cells;
}

}  // namespace
}  // namespace durnix::python

PYBIND11_MODULE(_durnix, module) {
  namespace py = pybind11;
  using namespace durnix::python;
  module.doc() = "The analysis core of Durnix: the metrical symmetry of crystal lattices.";
  module.attr("__version__") = DURNIX_VERSION;
  // Wrong arguments are ValueErrors whose message names the value.
  py::register_exception_translator([](std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const ArgumentError& wrong) {
      PyErr_SetString(PyExc_ValueError, wrong.what());
    }
  });

  defineObjects(module);
  // Positional arguments only: the package's analyse() names them (and is documented there),
  // and a positional call is the fastest to dispatch.
  module.def("analyse", &analyseOne);
  module.def("_test_cells", &testCells);
  defineAnalyseMany(module);
  defineReading(module);
}
