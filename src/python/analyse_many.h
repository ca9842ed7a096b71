// Many cells at once on C++ threads, into columns: one row a cell (levels "first") or one
// row a result (levels "all"), as the batch program's CSV rows.
#pragma once

#include <pybind11/pybind11.h>

namespace durnix::python {

namespace py = pybind11;

void defineAnalyseMany(py::module_& module);

}  // namespace durnix::python
