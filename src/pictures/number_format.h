// Number formats of the screen and the listing: the plain form and pictures.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace durnix {

// A value that no picture can show: an infinity, a NaN or a magnitude beyond single precision.
// The console program reports it as its arithmetic-overflow error.
class PictureOverflow : public std::range_error {
 public:
  PictureOverflow() : std::range_error("overflow: a number out of range") {}
};

// The plain form: a blank (or a minus sign), up to seven significant digits of the
// single-precision value without trailing zeros, no 0 before the point, one trailing blank.
// Magnitudes of 1e7 and above or below 1e-7 use an exponent form such as " 1.5E+07 ".
// Both forms throw PictureOverflow for a value that is not a finite
// single-precision number.
std::string plainForm(double value);
// The plain form appended to `out`.
void appendPlainForm(std::string& out, double value);

// Applies a picture such as " ###.###" or "## " to one value: literals before and after the
// field are kept, the value is rounded to the field's decimals half away from zero on the
// exact decimal expansion of its single-precision form and right-aligned; a value that does
// not fit is shown as "%" and its plain form without the leading blank.
std::string formatPicture(std::string_view picture, double value);
// The picture appended to `out`; `out` is left as it was when the value throws.
void appendPicture(std::string& out, std::string_view picture, double value);

}  // namespace durnix
