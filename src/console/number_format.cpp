// Number formats of the screen and the listing: the plain form and pictures.
#include "console/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/program_exit.h"

namespace durnix {
namespace {

// Seven significant decimal digits of the single-precision value |value|, with the decimal
// exponent of the first digit: |value| = 0.d1d2...d7 x 10^(exponent + 1).
struct DecimalDigits {
  std::string digits;  // exactly 7 digits, or empty for zero
  int exponent = 0;
};

DecimalDigits decimalDigits(double value) {
  const float single = static_cast<float>(std::fabs(value));
  // A value beyond the single-precision range cannot have been stored: an arithmetic fault.
  if (!std::isfinite(single)) {
    throw FatalError(ErrorNumber::arithmeticOverflow, "overflow: a number out of range");
  }
  DecimalDigits out;
  if (single == 0.0f) return out;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6e", static_cast<double>(single));
  // buffer: d.dddddde+XX
  out.digits.push_back(buffer[0]);
  out.digits.append(buffer + 2, 6);
  out.exponent = std::atoi(buffer + 9);
  return out;
}

std::string stripTrailingZeros(std::string digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

// Adds one to a string of decimal digits.
std::string incremented(std::string number) {
  int i = static_cast<int>(number.size()) - 1;
  while (i >= 0 && number[static_cast<size_t>(i)] == '9') number[static_cast<size_t>(i--)] = '0';
  if (i < 0) return "1" + number;
  ++number[static_cast<size_t>(i)];
  return number;
}

}  // namespace

std::string plainForm(double value) {
  const std::string sign = value < 0 ? "-" : " ";
  const DecimalDigits d = decimalDigits(value);
  if (d.digits.empty()) return " 0 ";
  const std::string significant = stripTrailingZeros(d.digits);
  std::string body;
  if (d.exponent >= 7 || d.exponent < -7) {
    body = significant.substr(0, 1);
    if (significant.size() > 1) body += "." + significant.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+',
                  std::abs(d.exponent));
    body += exponent;
  } else if (d.exponent >= 0) {
    const size_t integerDigits = static_cast<size_t>(d.exponent) + 1;
    std::string integerPart = significant.substr(0, std::min(integerDigits, significant.size()));
    integerPart.append(integerDigits - integerPart.size(), '0');
    body = integerPart;
    if (significant.size() > integerDigits) body += "." + significant.substr(integerDigits);
  } else {
    body = "." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + significant;
  }
  return sign + body + " ";
}

std::string formatPicture(std::string_view picture, double value) {
  const size_t fieldStart = picture.find_first_of("#.");
  if (fieldStart == std::string_view::npos) return std::string(picture);
  size_t fieldEnd = fieldStart;
  while (fieldEnd < picture.size() && (picture[fieldEnd] == '#' || picture[fieldEnd] == '.')) {
    ++fieldEnd;
  }
  const std::string_view prefix = picture.substr(0, fieldStart);
  const std::string_view field = picture.substr(fieldStart, fieldEnd - fieldStart);
  const std::string_view suffix = picture.substr(fieldEnd);

  const size_t point = field.find('.');
  const bool hasPoint = point != std::string_view::npos;
  const int integerPositions = static_cast<int>(hasPoint ? point : field.size());
  const int decimals = hasPoint ? static_cast<int>(field.size() - point - 1) : 0;

  // Round half away from zero to the field's decimals, on the seven decimal digits.
  const DecimalDigits d = decimalDigits(value);
  std::string scaled;  // the rounded magnitude times 10^decimals, as decimal digits
  if (!d.digits.empty()) {
    const int keep = d.exponent + 1 + decimals;
    if (keep >= 7) {
      scaled = d.digits + std::string(static_cast<size_t>(keep - 7), '0');
    } else if (keep >= 0) {
      scaled = d.digits.substr(0, static_cast<size_t>(keep));
      if (d.digits[static_cast<size_t>(keep)] >= '5') scaled = incremented(scaled);
    }
  }
  if (scaled.empty()) scaled = "0";
  if (scaled.size() < static_cast<size_t>(decimals) + 1) {
    scaled.insert(0, static_cast<size_t>(decimals) + 1 - scaled.size(), '0');
  }
  std::string integerPart = scaled.substr(0, scaled.size() - static_cast<size_t>(decimals));
  const std::string fraction = scaled.substr(scaled.size() - static_cast<size_t>(decimals));
  const std::string sign = value < 0 ? "-" : "";

  if (integerPart == "0" &&
      (integerPositions == 0 || static_cast<int>(sign.size()) + 1 > integerPositions)) {
    integerPart.clear();  // no room for the 0 before the point
  }
  if (static_cast<int>(sign.size() + integerPart.size()) > integerPositions) {
    std::string plain = plainForm(value);
    if (plain.front() == ' ') plain.erase(0, 1);
    return std::string(prefix) + "%" + plain + std::string(suffix);
  }
  std::string body = sign + integerPart;
  if (hasPoint) body += "." + fraction;
  const size_t width = field.size();
  if (body.size() < width) body.insert(0, width - body.size(), ' ');
  return std::string(prefix) + body + std::string(suffix);
}

}  // namespace durnix
