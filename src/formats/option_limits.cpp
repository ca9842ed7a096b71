// The limits of the settings and the messages for a value beyond them.
#include "formats/option_limits.h"

#include <cmath>
#include <optional>

#include "formats/number_text.h"
#include "state/numbers.h"

namespace durnix::formats {
namespace {

// Turns a setting's text into checked values, or into a message saying why it was refused. Single
// settings pass one number parser and then a closed range; the matrix and the uncertainties share
// a list splitter built on the same parser. Refusals come back in the result's problem text, so a
// caller must find it empty before using the value.
std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A plain number: no uncertainty in brackets.
std::optional<double> numberOf(std::string_view text) {
  const std::optional<MeasuredNumber> number = parseMeasured(text);
  // A negative su means no brackets were given, so "5" passes while "5(1)" and even "5(0)" are
  // refused.
  if (!number || number->su >= 0) return std::nullopt;
  return number->value;
}

// The numbers of a text of `count` comma-separated numbers, blanks around each allowed.
template <size_t count>
std::optional<std::array<double, count>> numbersOf(std::string_view text) {
  std::array<double, count> numbers{};
  size_t start = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t comma = text.find(',', start);
    // A comma must follow each number but the last, so for six numbers both "1,2,3" and a seventh
    // entry fail here.
    if ((k + 1 < count) != (comma != std::string_view::npos)) return std::nullopt;
    const std::optional<double> value = numberOf(
        trimmed(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (!value) return std::nullopt;
    numbers[k] = *value;
    start = comma + 1;
  }
  return numbers;
}

}  // namespace

bool withinLimit(const OptionLimit& limit, double value) {
  return value >= limit.low && value <= limit.high;
}

OptionValue optionValue(const OptionLimit& limit, std::string_view text) {
  OptionValue result;
  const std::optional<double> value = numberOf(text);
  switch (limit.kind) {
    case LimitKind::degrees:
      if (!value) result.problem = quoted(text) + " is not a number of degrees";
      break;
    case LimitKind::number:
      if (!value) result.problem = quoted(text) + " is not a number";
      break;
    case LimitKind::whole:
      // std::trunc, not a cast to an integer: a value beyond the integers' range has none.
      if (!value || !std::isfinite(*value) || *value != std::trunc(*value)) {
        result.problem = quoted(text) + " is not a whole number";
      }
      break;
  }
  // Past this point the value is known to be present, which the dereferences below rely on.
  if (!result.problem.empty()) return result;
  if (!withinLimit(limit, *value)) {
    result.problem = std::string(text) + " is out of range (" + limit.range + ")";
    return result;
  }
  result.value = *value;
  return result;
}

UserMatrixValue userMatrixValue(std::string_view text) {
  UserMatrixValue result;
  const std::optional<std::array<double, 9>> elements = numbersOf<9>(text);
  if (!elements) {
    result.problem = quoted(text) + " is not nine numbers m11,m12,...,m33";
    return result;
  }
  for (int k = 0; k < 9; ++k) {
    const float element = stored((*elements)[static_cast<size_t>(k)]);
    if (!std::isfinite(element)) {
      result.problem = quoted(text) + " has an element beyond the single-precision range";
      return result;
    }
    // Elements come row by row, with indices from 1: k = 5 goes to row 2, column 3.
    result.matrix(k / 3 + 1, k % 3 + 1) = element;
  }
  // The negated comparison also refuses a NaN determinant; a negative one of sufficient size
  // passes. The matrix stays filled in even when it is refused.
  if (!(std::fabs(result.matrix.determinant()) >= kSmallestDeterminant)) {
    result.problem = quoted(text) + " is singular (determinant below 0.001)";
  }
  return result;
}

UncertaintiesValue assumedUncertainties(std::string_view text) {
  UncertaintiesValue result;
  const std::optional<std::array<double, 6>> su = numbersOf<6>(text);
  bool right = su.has_value();
  // Testing right first keeps an empty list from being dereferenced and stops at the first
  // negative entry.
  for (size_t k = 0; right && k < 6; ++k) right = (*su)[k] >= 0;
  if (!right) {
    result.problem = quoted(text) + " is not six uncertainties a,b,c,alpha,beta,gamma (0 or more)";
    return result;
  }
  result.su = *su;
  return result;
}

}  // namespace durnix::formats
