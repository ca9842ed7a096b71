// The extension module durnix._durnix: the analysis of one cell, of many on C++ threads, and
// of the records of crystallographers' files, for the package durnix.
#include <pybind11/pybind11.h>

#include "python/analyse_many.h"
#include "python/arguments.h"
#include "python/objects.h"
#include "python/reading.h"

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
  analysed->context = {options.firstLevelOnly, options.settings.loop,
                       options.settings.determinantLimit};
  {
    py::gil_scoped_release release;
    analyseRecord(*analysed, options.settings);
  }
  if (options.settings.loop == CellLoop::none) return singleAnalysisObject(std::move(analysed));
  return analysisObjects(analysed);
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
  defineAnalyseMany(module);
  defineReading(module);
}
