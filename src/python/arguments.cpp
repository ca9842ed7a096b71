// The arguments of the Python functions, checked and converted to the core's values.
#include "python/arguments.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <thread>

#include "formats/option_limits.h"
#include "formats/output_text.h"
#include "formats/record.h"
#include "state/numbers.h"

namespace durnix::python {
namespace {

// Turns loosely typed Python arguments into the plain values the analysis takes, or throws an
// ArgumentError, in most cases with the repr of the offending value. The entry points in the
// second half pass single values down to small helpers that first establish the type, then
// finiteness or range, and only then narrow to single precision. Errors that Python C API calls
// leave pending are cleared before the ArgumentError is built. No state is kept between calls.
// Nearly everything here touches Python objects and so needs the GIL; cellValueProblem and
// shortestText work on plain numbers only.
constexpr int kMaxThreads = static_cast<int>(formats::kThreadsLimit.high);

// Runs the object's own __repr__, which may itself raise; pybind11 then throws that error in place
// of the ArgumentError being built. No Python error may be pending at this point, hence the
// PyErr_Clear calls before messages that use it.
std::string reprOf(const py::handle& value) { return py::repr(value).cast<std::string>(); }

// Texts have to be turned away before any sequence test, since Python counts them as sequences:
// the six bytes b"abcdef" would otherwise pass as the cell 97, 98, 99, 100, 101, 102.
bool isText(const py::handle& value) {
  return PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()) ||
         PyByteArray_Check(value.ptr());
}

// A real number from a Python number (int, float, numpy scalar); never a text or None.
std::optional<double> numberOf(const py::handle& value) {
  // Short way for plain floats, NaN and infinities included; float subclasses such as
  // numpy.float64 take the longer way below.
  if (PyFloat_CheckExact(value.ptr())) return PyFloat_AS_DOUBLE(value.ptr());
  // A bool is an int to Python and would be read as 1.0 or 0.0, so it is refused by name.
  if (value.is_none() || isText(value) || PyBool_Check(value.ptr())) return std::nullopt;
  // This lets through some objects that still have no real value, such as a complex; for those the
  // conversion below raises and the result is nullopt.
  if (!PyNumber_Check(value.ptr())) return std::nullopt;
  const double number = PyFloat_AsDouble(value.ptr());
  // -1.0 is both a valid number and the error return of PyFloat_AsDouble, so only the pending
  // error tells them apart.
  if (number == -1.0 && PyErr_Occurred()) {
    // An int beyond the range of a double: a number, but not one to analyse.
    if (PyErr_ExceptionMatches(PyExc_OverflowError)) {
      PyErr_Clear();
      // 10**400 ends here. The infinity fails the finiteness or range test of the callers, so such
      // an int is refused for its size and not as something other than a number.
      return HUGE_VAL;
    }
    PyErr_Clear();
    return std::nullopt;
  }
  return number;
}

// A real number named `name` for a message, or an ArgumentError.
double requiredNumber(const char* name, const py::handle& value) {
  const std::optional<double> number = numberOf(value);
  if (!number) throw ArgumentError(std::string(name) + " " + reprOf(value) + " is not a number");
  return *number;
}

// Value k of a cell, checked.
float cellValue(size_t k, const py::handle& value) {
  const char* const name = formats::kParameterNames[k];
  const double number = requiredNumber(name, value);
  // Tested on the double, before narrowing: 1e39 is a finite double but has no finite
  // single-precision value.
  const std::string problem = cellValueProblem(name, number);
  if (!problem.empty()) throw ArgumentError(problem);
  return stored(number);
}

// The item pointers are borrowed, so the caller must keep the container alive during the call. The
// count is tested before an item is read, which covers an empty container; `cell` serves only for
// the message.
CellParameters cellOfItems(PyObject* const* items, size_t count, const py::handle& cell) {
  if (count != 6) {
    throw ArgumentError("cell: six numbers expected (a, b, c, alpha, beta, gamma), got " +
                        std::to_string(count) + " in " + reprOf(cell));
  }
  CellParameters parameters;
  for (size_t k = 0; k < 6; ++k) formats::parameter(parameters, k) = cellValue(k, items[k]);
  return parameters;
}

// All six names must be present, otherwise cellOf goes on to try the object as a sequence. An
// attribute whose getter raises counts as absent.
bool hasCellAttributes(const py::handle& cell) {
  for (const char* name : formats::kParameterNames) {
    if (!PyObject_HasAttrString(cell.ptr(), name)) return false;
  }
  return true;
}

// A number from a matrix element or criterion given as a numpy array of one element (a
// numpy scalar passes numberOf already).
double finiteNumber(const char* name, const py::handle& value) {
  const double number = requiredNumber(name, value);
  if (!std::isfinite(number)) {
    throw ArgumentError(std::string(name) + " " + reprOf(value) + " is not a finite number");
  }
  return number;
}

// A stored number of degrees within the limit of the batch program's option (the criterion,
// the error, the s.u. floor).
float degreesOf(const char* name, const py::handle& value, const formats::OptionLimit& limit) {
  const double number = finiteNumber(name, value);
  if (!formats::withinLimit(limit, number)) {
    // Drops the ".0" of a whole limit, so that 5.0 reads "5" while 0.5 stays as it is.
    const auto text = [](double x) {
      std::string t = py::repr(py::float_(x)).cast<std::string>();
      return t.size() > 2 && t.ends_with(".0") ? t.substr(0, t.size() - 2) : t;
    };
    throw ArgumentError(std::string(name) + " " + reprOf(value) + " is out of range (" +
                        text(limit.low) + " to " + text(limit.high) +
                        (limit.high == 1 ? " degree)" : " degrees)"));
  }
  return stored(number);
}

// A whole number (an int, a numpy integer; not a bool); the ends of the range of long long
// for one beyond it.
long long wholeNumberOf(const char* name, const py::handle& value) {
  // A bool would pass the index test, so it is excluded first. Floats have no __index__, so 3.0 is
  // refused even though it is whole.
  if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
    throw ArgumentError(std::string(name) + " " + reprOf(value) + " is not a whole number");
  }
  // Null when the object's __index__ raises; the new reference is owned by `index` and released on
  // every way out.
  const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) {
    PyErr_Clear();
    throw ArgumentError(std::string(name) + " " + reprOf(value) + " is not a whole number");
  }
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  // Clamping lets 10**30 be reported as out of range by the limit test instead of as not a whole
  // number.
  if (overflow != 0) return overflow > 0 ? LLONG_MAX : LLONG_MIN;
  return number;
}

// A whole number within the limit of the batch program's option, named by its range.
long long wholeNumberWithin(const char* name, const py::handle& value,
                            const formats::OptionLimit& limit) {
  const long long number = wholeNumberOf(name, value);
  // Several callers cast the result to int, so a limit passed to them has to lie within the range
  // of int.
  if (!formats::withinLimit(limit, static_cast<double>(number))) {
    throw ArgumentError(std::string(name) + " " + reprOf(value) + " is out of range (" +
                        limit.range + ")");
  }
  return number;
}

// super or sub: None, or 2, 3 or 4.
int determinantLimitOf(const char* name, const py::handle& value) {
  // 0 is the mark for "not given"; optionsOf starts a cell loop only for a value above 0.
  if (value.is_none()) return 0;
  return static_cast<int>(wholeNumberWithin(name, value, formats::kDeterminantLimit));
}

// Six numbers of 0 or more from a sequence or an array; NaN where `nanAllowed` lets one be
// left out (the value -1, none).
std::array<double, 6> sixNumbers(const char* name, const py::handle& values, bool nanAllowed) {
  // Builds the error without throwing it, so the repr is taken only on failure and every refusal
  // below carries the same message.
  const auto fail = [&] {
    return ArgumentError(std::string(name) + ": six numbers a, b, c, alpha, beta, gamma (0 or " +
                         "more) expected, got " + reprOf(values));
  };
  if (isText(values) || values.is_none() || !PySequence_Check(values.ptr())) throw fail();
  // Gives the list or tuple itself, or a new list made from another sequence; `items` holds the
  // reference that keeps the borrowed elements alive in the loop.
  const py::object items =
      py::reinterpret_steal<py::object>(PySequence_Fast(values.ptr(), "six numbers"));
  if (!items) {
    PyErr_Clear();
    throw fail();
  }
  if (PySequence_Fast_GET_SIZE(items.ptr()) != 6) throw fail();
  std::array<double, 6> numbers{};
  for (size_t k = 0; k < 6; ++k) {
    const std::optional<double> number =
        numberOf(PySequence_Fast_GET_ITEM(items.ptr(), static_cast<Py_ssize_t>(k)));
    if (!number) throw fail();
    // Has to come before the range test, which NaN fails. With `nanAllowed` false, NaN falls
    // through to that test and is refused.
    if (nanAllowed && std::isnan(*number)) {
      numbers[k] = -1;
      continue;
    }
    // Written as a negated "within" so that NaN is caught too. The upper bound keeps the values
    // narrowable to float, as uncertaintiesOf does.
    if (!(*number >= 0 && *number <= FLT_MAX)) throw fail();
    numbers[k] = *number;
  }
  return numbers;
}

}  // namespace

// None, or a key left out, keeps the defaults of ScreeningSettings. An unknown key is an error, so
// a misspelt name cannot silently leave a default in force.
screening::ScreeningSettings screeningOf(const py::handle& screening) {
  screening::ScreeningSettings settings;
  if (screening.is_none()) return settings;
  if (!PyDict_Check(screening.ptr())) {
    throw ArgumentError(
        "screening: a dict of su_k, su_floor, assume_su, stability_samples, "
        "prereduce expected, got " +
        reprOf(screening));
  }
  for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(screening)) {
    // Any key is turned into text first, so a key such as 5 reaches the refusal at the end of the
    // chain.
    const std::string name = py::str(key).cast<std::string>();
    if (name == "su_k") {
      const double k = finiteNumber("su_k", value);
      if (!formats::withinLimit(formats::kSuKLimit, k)) {
        throw ArgumentError("su_k " + reprOf(value) + " is out of range (" +
                            formats::kSuKLimit.range + ")");
      }
      settings.suK = k;
    } else if (name == "su_floor") {
      settings.suFloor = degreesOf("su_floor", value, formats::kSuFloorLimit);
    } else if (name == "assume_su") {
      // None counts as the key left out. All six numbers must be given here: NaN is refused,
      // unlike in `su`.
      if (!value.is_none()) settings.assumedSu = sixNumbers("assume_su", value, false);
    } else if (name == "stability_samples") {
      settings.stabilitySamples = static_cast<int>(
          wholeNumberWithin("stability_samples", value, formats::kStabilitySamplesLimit));
    } else if (name == "prereduce") {
      if (!PyBool_Check(value.ptr())) {
        throw ArgumentError("prereduce " + reprOf(value) + " is not True or False");
      }
      // True and False are single objects in Python, so comparing the pointer is enough once the
      // type is known. Truthy values such as 1 or numpy.bool_ were refused above.
      settings.prereduce = value.ptr() == Py_True;
    } else {
      throw ArgumentError("screening: " + reprOf(key) +
                          " is not one of su_k, su_floor, assume_su, stability_samples, "
                          "prereduce");
    }
  }
  return settings;
}

// A value of -1 means no uncertainty is known: for all six when `su` is None, or for single ones
// given as NaN. A given 0 stays 0 and is distinct from that.
std::array<float, 6> uncertaintiesOf(const py::handle& su) {
  std::array<float, 6> values{-1, -1, -1, -1, -1, -1};
  if (su.is_none()) return values;
  const std::array<double, 6> numbers = sixNumbers("su", su, true);
  for (size_t k = 0; k < 6; ++k) values[k] = numbers[k] < 0 ? -1.0f : stored(numbers[k]);
  return values;
}

// Returns the problem as text, empty when there is none, and leaves throwing to the caller. Only
// finiteness and size are judged: zero and negative values pass.
std::string cellValueProblem(const char* name, double value) {
  if (!std::isfinite(value)) {
    return std::string(name) + " " +
           (std::isnan(value) ? "nan"
            : value > 0       ? "inf"
                              : "-inf") +
           " is not a finite number";
  }
  if (std::fabs(value) > FLT_MAX) {
    // Python's repr of such a value is its shortest text, as to_chars writes it; no GIL is
    // needed here, as the threads of analyse_many call this too.
    char text[32];
    // The shortest text of a double takes at most 24 characters, so the buffer suffices and the
    // error code is not looked at. to_chars writes no terminating null; the length comes from
    // `end`.
    const char* const end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(name) + " " + std::string(text, static_cast<size_t>(end - text)) +
           " is beyond single precision";
  }
  return {};
}

// The order of the tests matters. Plain tuples and lists are read in place; an array is judged by
// shape and element type; then attributes win over sequence order, so a namedtuple with fields a
// to gamma is read by name, whatever order its fields have. Other sequences come last.
CellParameters cellOf(const py::handle& cell) {
  PyObject* const object = cell.ptr();
  if (PyTuple_CheckExact(object)) {
    return cellOfItems(&PyTuple_GET_ITEM(object, 0), static_cast<size_t>(PyTuple_GET_SIZE(object)),
                       cell);
  }
  if (PyList_CheckExact(object)) {
    return cellOfItems(&PyList_GET_ITEM(object, 0), static_cast<size_t>(PyList_GET_SIZE(object)),
                       cell);
  }
  if (py::isinstance<py::array>(cell)) {
    const py::array array = py::reinterpret_borrow<py::array>(cell);
    // A 2 x 3 array holds six numbers too, but is refused because their order would be a guess.
    if (array.ndim() != 1 || array.size() != 6) {
      std::string shape = "(";
      for (py::ssize_t k = 0; k < array.ndim(); ++k) {
        shape += (k > 0 ? ", " : "") + std::to_string(array.shape(k));
      }
      // Follows Python's way of writing a tuple: "(5,)" for one dimension, "(2, 3)" for two, "()"
      // for none.
      shape += array.ndim() == 1 ? ",)" : ")";
      throw ArgumentError(
          "cell: six numbers expected (a, b, c, alpha, beta, gamma), got an "
          "array of shape " +
          shape);
    }
    const char kind = array.dtype().kind();
    // forcecast below would convert nearly anything, for example dropping the imaginary part of
    // complex numbers, so only floats and integers are let through.
    if (kind != 'f' && kind != 'i' && kind != 'u') {
      throw ArgumentError(
          "cell: six numbers expected (a, b, c, alpha, beta, gamma), got an "
          "array of " +
          py::str(array.dtype()).cast<std::string>());
    }
    const auto values = py::array_t<double, py::array::forcecast>::ensure(cell);
    CellParameters parameters;
    for (size_t k = 0; k < 6; ++k) {
      const double number = values.at(static_cast<py::ssize_t>(k));
      const std::string problem = cellValueProblem(formats::kParameterNames[k], number);
      if (!problem.empty()) throw ArgumentError(problem);
      formats::parameter(parameters, k) = stored(number);
    }
    return parameters;
  }
  if (!isText(cell) && !cell.is_none() && hasCellAttributes(cell)) {
    CellParameters parameters;
    for (size_t k = 0; k < 6; ++k) {
      formats::parameter(parameters, k) = cellValue(k, cell.attr(formats::kParameterNames[k]));
    }
    return parameters;
  }
  if (!isText(cell) && !cell.is_none() && PySequence_Check(object)) {
    const py::object items =
        py::reinterpret_steal<py::object>(PySequence_Fast(object, "a cell is a sequence"));
    if (!items) {
      // Clearing the error lets control fall to the general message at the end, whose repr must
      // not run with an error pending.
      PyErr_Clear();
    } else {
      return cellOfItems(PySequence_Fast_ITEMS(items.ptr()),
                         static_cast<size_t>(PySequence_Fast_GET_SIZE(items.ptr())), cell);
    }
  }
  throw ArgumentError(
      "cell: six numbers expected (a, b, c, alpha, beta, gamma) or an object with attributes "
      "a b c alpha beta gamma, got " +
      reprOf(cell));
}

Centring centringOf(const py::handle& centring) {
  if (PyUnicode_Check(centring.ptr())) {
    Py_ssize_t size = 0;
    const char* const text = PyUnicode_AsUTF8AndSize(centring.ptr(), &size);
    // A str holding a lone surrogate has no UTF-8 form; it is refused like any other wrong letter.
    if (text == nullptr) {
      PyErr_Clear();
    } else if (const std::optional<Centring> found =
                   centringOfLetter(std::string_view(text, static_cast<size_t>(size)))) {
      return *found;
    }
  }
  throw ArgumentError("centring " + reprOf(centring) +
                      " is not one of the letters P, A, B, C, I, F, R, X");
}

TransformMatrix matrixOf(const py::handle& matrix) {
  const auto fail = [&](const std::string& why) {
    return ArgumentError("matrix: 3 x 3 numbers expected (row i: new axis i), got " + why);
  };
  if (isText(matrix) || matrix.is_none()) throw fail(reprOf(matrix));
  py::array values;
  // A ragged nested list may raise inside NumPy or become an object array; both are refused. If an
  // exception is caught, `values` is still the empty one-dimensional array of its default
  // constructor, not null, and the shape test below turns it away.
  try {
    values = py::array::ensure(matrix);
  } catch (const py::error_already_set&) {
  }
  if (!values) {
    PyErr_Clear();
    throw fail(reprOf(matrix));
  }
  if (values.ndim() != 2 || values.shape(0) != 3 || values.shape(1) != 3) {
    throw fail(reprOf(matrix));
  }
  const char kind = values.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u') throw fail(reprOf(matrix));
  const auto numbers = py::array_t<double, py::array::forcecast>::ensure(values);
  TransformMatrix m;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      // The NumPy array counts from 0, TransformMatrix from 1.
      const double value = numbers.at(i - 1, j - 1);
      if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        throw ArgumentError("matrix element (" + std::to_string(i) + ", " + std::to_string(j) +
                            ") " + py::repr(py::float_(value)).cast<std::string>() +
                            " is not a finite single-precision number");
      }
      m(i, j) = stored(value);
    }
  }
  const double determinant = m.determinant();
  // Taken from the stored single-precision elements, the ones the analysis will use. The negated
  // comparison also refuses a NaN determinant. Only the magnitude counts, so a matrix of
  // determinant -1, which changes handedness, passes.
  if (!(std::fabs(determinant) >= formats::kSmallestDeterminant)) {
    throw ArgumentError("matrix " + reprOf(matrix) + " is singular: its determinant " +
                        py::repr(py::float_(determinant)).cast<std::string>() +
                        " is below 0.001 in magnitude");
  }
  return m;
}

// The arguments are checked one after another, screening first, so with several wrong ones only
// the first found is reported.
AnalysisOptions optionsOf(const py::handle& criterion, const py::handle& error,
                          const py::handle& levels, const py::handle& super, const py::handle& sub,
                          const py::handle& matrix, const py::handle& screening) {
  AnalysisOptions options;
  options.screening = screeningOf(screening);
  options.settings.axisCriterion = degreesOf("criterion", criterion, formats::kCriterionLimit);
  options.settings.experimentalError = degreesOf("error", error, formats::kErrorLimit);
  // Anything but a str becomes the empty text, which matches no level and ends in the error below.
  const std::string level =
      PyUnicode_Check(levels.ptr()) ? py::str(levels).cast<std::string>() : std::string();
  if (level == "first") {
    options.levels = formats::Levels::first;
  } else if (level == "metric") {
    options.levels = formats::Levels::metric;
  } else if (level != "all") {
    // "all" assigns nothing: it relies on the default of AnalysisOptions::levels.
    throw ArgumentError("levels " + reprOf(levels) + " is not 'all', 'first' or 'metric'");
  }
  const int superLimit = determinantLimitOf("super", super);
  const int subLimit = determinantLimitOf("sub", sub);
  if (superLimit > 0 && subLimit > 0) {
    throw ArgumentError("super " + reprOf(super) + " and sub " + reprOf(sub) +
                        " exclude each other");
  }
  if (superLimit > 0 || subLimit > 0) {
    // At most one limit is above 0 here. With super=3 and sub=None the loop is CellLoop::super and
    // the limit 3.
    options.settings.loop = superLimit > 0 ? CellLoop::super : CellLoop::sub;
    options.settings.determinantLimit = superLimit > 0 ? superLimit : subLimit;
  }
  // Without a cell loop the descent may end after its first result; in a loop it may not, as
  // the next stored matrix carries on from the axes of the last pass.
  options.settings.firstResultOnly =
      options.levels == formats::Levels::first && options.settings.loop == CellLoop::none;
  if (!matrix.is_none()) {
    options.userMatrix = matrixOf(matrix);
    options.hasUserMatrix = true;
  }
  return options;
}

// The default is capped at the option's upper limit, whereas an explicit number above that limit
// is an error. hardware_concurrency may return 0 when the count is unknown, and one thread is used
// then.
int threadsOf(const py::handle& threads) {
  if (threads.is_none()) {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxThreads));
  }
  return static_cast<int>(wholeNumberWithin("threads", threads, formats::kThreadsLimit));
}

std::string shortestText(float value) {
  // NaN is tested before the sign, since NaN > 0 is false and would otherwise come out as "-inf".
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
  formats::TextBuffer text;
  formats::appendShortest(text, value);
  return text.str();
}

}  // namespace durnix::python
