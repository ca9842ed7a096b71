// The limits of the settings every front end takes (the criterion, the experimental error, the
// cell search, the screening's settings, the user matrix) and the messages for a value beyond
// them, in one place: the batch program checks its options with them, the web page its fields
// and the Python package its arguments.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "state/types.h"

namespace durnix::formats {

// What a setting's value is: a number of degrees, any number, or a whole number.
enum class LimitKind { degrees, number, whole };

// The closed range of a setting and how a message names it.
struct OptionLimit {
  LimitKind kind;
  double low;
  double high;
  const char* range;  // "0.01 to 5 degrees"
};

// Below a hundredth of a degree the single-precision axis test can no longer tell a row pair
// within the criterion, and the classification builds degenerate cells from it.
inline constexpr OptionLimit kCriterionLimit{LimitKind::degrees, 0.01, 5, "0.01 to 5 degrees"};
inline constexpr OptionLimit kErrorLimit{LimitKind::degrees, 0, 1, "0 or more, at most 1 degree"};
// The largest determinant (class) of the super-cell or sub-cell search: the stored matrices.
inline constexpr OptionLimit kDeterminantLimit{LimitKind::whole, 2, 4, "2, 3 or 4"};
inline constexpr OptionLimit kThreadsLimit{LimitKind::whole, 1, 4096, "1 to 4096"};
// The screening: an axis within its s.u.s when its deviation is at most k sigma or the floor.
inline constexpr OptionLimit kSuKLimit{LimitKind::number, 0, 100, "0 to 100"};
inline constexpr OptionLimit kSuFloorLimit{LimitKind::degrees, 0, 1, "0 or more, at most 1 degree"};
inline constexpr OptionLimit kStabilitySamplesLimit{LimitKind::whole, 0, 100000, "0 to 100000"};

// User matrices of smaller determinant make no cell worth analysing (the console refuses them
// too): the transformed cell's volume vanishes in the reduction and its geometry overflows.
inline constexpr double kSmallestDeterminant = 1e-3;

// Whether `value` lies within the limit (a whole number's integrality is the caller's check).
// NaN lies within none.
bool withinLimit(const OptionLimit& limit, double value);

// The value of a setting's text, a plain number without an uncertainty (parseMeasured), or
// the message why it is none: "\"one\" is not a number of degrees" ("... a number", "... a
// whole number" by the kind), "6 is out of range (0.01 to 5 degrees)".
struct OptionValue {
  double value = 0;
  std::string problem;  // empty when the value is right
};
OptionValue optionValue(const OptionLimit& limit, std::string_view text);

// The user matrix of a text m11,m12,...,m33 (row i: new axis i), its elements stored in
// single precision, or the message why it is none: not nine numbers, an element beyond the
// single-precision range, singular (its determinant below kSmallestDeterminant in magnitude).
struct UserMatrixValue {
  TransformMatrix matrix = TransformMatrix::identity();
  std::string problem;
};
UserMatrixValue userMatrixValue(std::string_view text);

// The six uncertainties of a text a,b,c,alpha,beta,gamma (Angstrom, degrees; 0 or more), for
// the records that have none, or the message why they are none.
struct UncertaintiesValue {
  std::array<double, 6> su{};
  std::string problem;
};
UncertaintiesValue assumedUncertainties(std::string_view text);

}  // namespace durnix::formats
