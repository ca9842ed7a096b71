// The arguments of the Python functions: cells, centrings, matrices and criteria from Python
// objects, checked, with a ValueError that names the value for anything wrong.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "formats/json_record.h"
#include "screening/screening.h"

namespace durnix::python {

namespace py = pybind11;

// Why a value cannot be used; becomes a ValueError.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The settings every analysing function takes, as the batch program's options give them.
struct AnalysisOptions {
  Settings settings;
  // The results of each stored matrix shown: "all", "first" or "metric" (down to the first
  // metrically symmetric one), as the batch program's --levels.
  formats::Levels levels = formats::Levels::all;
  TransformMatrix userMatrix = TransformMatrix::identity();
  bool hasUserMatrix = false;
  screening::ScreeningSettings screening;
};

// The screening settings of a dict (None: the defaults) with the keys su_k (0 to 100),
// su_floor (0 to 1 degree), assume_su (six uncertainties, 0 or more), stability_samples (0
// to 100000) and prereduce (a bool), checked as the batch program checks its options.
screening::ScreeningSettings screeningOf(const py::handle& screening);

// The six standard uncertainties of a cell given with it (None: none; NaN or a negative
// value: none for that parameter), in single precision as the readers hold them.
std::array<float, 6> uncertaintiesOf(const py::handle& su);

// The six numbers of a cell: a sequence of six numbers, a numpy array of six, or an object
// with attributes a b c alpha beta gamma (a gemmi UnitCell, a pandas row).
CellParameters cellOf(const py::handle& cell);

// "P" .. "X", either case.
Centring centringOf(const py::handle& centring);

// Why a value of a cell cannot be stored as the core stores it (not finite, beyond single
// precision); empty when it can. `name` is the parameter's name ("gamma").
std::string cellValueProblem(const char* name, double value);

// criterion, error, levels, super, sub and matrix, checked as the batch program checks its
// options: the matrix for cells of centring X, whose determinant must not be below 0.001 in
// magnitude, and the screening's settings (see screeningOf).
AnalysisOptions optionsOf(const py::handle& criterion, const py::handle& error,
                          const py::handle& levels, const py::handle& super, const py::handle& sub,
                          const py::handle& matrix, const py::handle& screening = py::none());

// A 3 x 3 matrix of finite numbers (the user matrix).
TransformMatrix matrixOf(const py::handle& matrix);

// threads: None (every core) or a whole number from 1 to 4096.
int threadsOf(const py::handle& threads);

// The shortest text that reads back to the same single-precision value ("8.607", "90").
std::string shortestText(float value);

}  // namespace durnix::python
