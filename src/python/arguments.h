// The arguments of the Python functions: cells, centrings, matrices and criteria from Python
// objects, checked, with a ValueError that names the value for anything wrong.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <optional>
#include <string>

#include "analysis/analysis.h"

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
  bool firstLevelOnly = false;  // levels="first": the first result of each stored matrix
  TransformMatrix userMatrix = TransformMatrix::identity();
  bool hasUserMatrix = false;
};

// The six numbers of a cell: a sequence of six numbers, a numpy array of six, or an object
// with attributes a b c alpha beta gamma (a gemmi UnitCell, a pandas row).
CellParameters cellOf(const py::handle& cell);

// "P" .. "X", either case.
Centring centringOf(const py::handle& centring);

// Why a value of a cell cannot be stored as the core stores it (not finite, beyond single
// precision); empty when it can. `name` is the parameter's name ("gamma").
std::string cellValueProblem(const char* name, double value);

// criterion, error, levels, super, sub and matrix, checked as the batch program checks its
// options; the matrix for cells of centring X, whose determinant must not be below 0.001 in
// magnitude. `centring` is the centring given, when all cells share one.
AnalysisOptions optionsOf(const py::handle& criterion, const py::handle& error,
                          const py::handle& levels, const py::handle& super, const py::handle& sub,
                          const py::handle& matrix);

// A 3 x 3 matrix of finite numbers (the user matrix).
TransformMatrix matrixOf(const py::handle& matrix);

// threads: None (every core) or a whole number from 1 to 4096.
int threadsOf(const py::handle& threads);

// The shortest text that reads back to the same single-precision value ("8.607", "90").
std::string shortestText(float value);

}  // namespace durnix::python
