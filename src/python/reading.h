// The records of crystallographers' files through the formats layer's readers, and their
// analyses.
#pragma once

#include <pybind11/pybind11.h>

namespace durnix::python {

namespace py = pybind11;

void defineReading(py::module_& module);

}  // namespace durnix::python
