// The conversions of reals to and from text that the WebAssembly toolchain's C++ library
// lacks (its <charconv> has the integer forms only), built on the C library's exactly
// rounding printf and strtod so that every digit equals the native build's std::to_chars.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace durnix::web::compat {

struct CharsResult {
  char* ptr;
  std::errc ec;
};

inline CharsResult copyOut(char* first, char* last, const char* text, size_t size) {
  if (size > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
  std::memcpy(first, text, size);
  return {first + size, std::errc()};
}

// printf's %.*e, %.*f or %.*g (`conversion` 'e', 'f' or 'g'): the exact decimal expansion
// rounded to `precision` digits, as std::to_chars writes it in the scientific, fixed and
// general formats with a precision.
inline CharsResult printed(char* first, char* last, double value, char conversion, int precision) {
  // The fixed form of the largest double with the most decimals a single-precision value
  // needs fits: 309 whole digits, a point and up to 1100 decimals are never asked for here.
  char text[1600];
  if (precision < 0) precision = 6;
  if (precision > 1100) precision = 1100;
  const char* form = conversion == 'e' ? "%.*e" : conversion == 'f' ? "%.*f" : "%.*g";
  const int size = std::snprintf(text, sizeof text, form, precision, value);
  if (size < 0 || static_cast<size_t>(size) >= sizeof text) {
    return {last, std::errc::value_too_large};
  }
  return copyOut(first, last, text, static_cast<size_t>(size));
}

// The decimal digits of a float and the power of ten of the first: 1.5e-3 is "15", -3.
struct Digits {
  std::string digits;
  int exponent = 0;
};

// "d.ddde+XX" to digits and exponent.
inline Digits digitsOfScientific(const char* text) {
  Digits out;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.') out.digits += *p;
  }
  out.exponent = std::atoi(p + 1);
  return out;
}

inline std::string scientificText(const Digits& d) {
  std::string text(1, d.digits[0]);
  if (d.digits.size() > 1) {
    text += '.';
    text.append(d.digits, 1, std::string::npos);
  }
  char power[16];
  std::snprintf(power, sizeof power, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  return text + power;
}

inline std::string fixedText(const Digits& d) {
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent >= n - 1)
    return d.digits + std::string(static_cast<size_t>(d.exponent - n + 1), '0');
  if (d.exponent >= 0) {
    const size_t whole = static_cast<size_t>(d.exponent + 1);
    return d.digits.substr(0, whole) + "." + d.digits.substr(whole);
  }
  return "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
}

inline bool readsBackAs(const Digits& d, float value) {
  return std::strtof(scientificText(d).c_str(), nullptr) == value;
}

// The digits one unit of the last digit away (up or down), with the carry or borrow.
inline Digits neighbour(const Digits& d, int step) {
  Digits out = d;
  int i = static_cast<int>(out.digits.size()) - 1;
  while (i >= 0) {
    char& c = out.digits[static_cast<size_t>(i)];
    if (step > 0 && c == '9') {
      c = '0';
      --i;
    } else if (step < 0 && c == '0') {
      c = '9';
      --i;
    } else {
      c = static_cast<char>(c + step);
      break;
    }
  }
  if (i < 0) {  // 99 -> 100: one digit more, kept at the same length
    out.digits.insert(out.digits.begin(), '1');
    out.digits.pop_back();
    ++out.exponent;
  } else if (out.digits[0] == '0') {  // 10 -> 09: one digit less in front
    out.digits.erase(out.digits.begin());
    out.digits += '9';
    --out.exponent;
  }
  return out;
}

// The shortest text that reads back to the same float, in the fixed form unless the
// scientific one is shorter; among the shortest digits the one nearest the value.
inline CharsResult shortest(char* first, char* last, float value) {
  std::string text;
  if (std::signbit(value)) text = "-";
  const float magnitude = std::fabs(value);
  if (std::isnan(value)) {
    text += "nan";
  } else if (std::isinf(value)) {
    text += "inf";
  } else if (magnitude == 0) {
    text += "0";
  } else {
    auto nearestAt = [&](int precision) {
      char printedText[64];
      std::snprintf(printedText, sizeof printedText, "%.*e", precision,
                    static_cast<double>(magnitude));
      return digitsOfScientific(printedText);
    };
    uint32_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    // Below a power of two (of a normal value) the gap to the next lower value is half the
    // upper one; elsewhere the values that read back lie evenly around the value.
    const bool uneven = (bits & 0x7fffffu) == 0 && (bits >> 23) > 1;
    Digits found;
    if (!uneven) {
      // The nearest decimal of more digits is never farther: the fewest digits that read
      // back are found by halving; nine always do.
      int low = 0, high = 8;
      while (low < high) {
        const int middle = (low + high) / 2;
        if (readsBackAs(nearestAt(middle), magnitude)) {
          high = middle;
        } else {
          low = middle + 1;
        }
      }
      found = nearestAt(low);
    }
    for (int precision = 0; uneven && precision <= 9; ++precision) {
      const Digits nearest = nearestAt(precision);
      if (readsBackAs(nearest, magnitude)) {
        found = nearest;
        break;
      }
      // A farther decimal on the other side of the value may read back when the nearest
      // does not.
      const Digits up = neighbour(nearest, 1), down = neighbour(nearest, -1);
      const bool upReads = readsBackAs(up, magnitude), downReads = readsBackAs(down, magnitude);
      if (upReads || downReads) {
        if (upReads && downReads) {
          const double x = std::strtod(scientificText(up).c_str(), nullptr);
          const double y = std::strtod(scientificText(down).c_str(), nullptr);
          const double v = static_cast<double>(magnitude);
          found = std::fabs(x - v) < std::fabs(y - v) ? up : down;
        } else {
          found = upReads ? up : down;
        }
        break;
      }
    }
    while (found.digits.size() > 1 && found.digits.back() == '0') found.digits.pop_back();
    const std::string fixed = fixedText(found), scientific = scientificText(found);
    if (fixed.size() > scientific.size()) {
      text += scientific;
    } else if (found.exponent >= static_cast<int>(found.digits.size()) - 1) {
      // A whole number in the fixed form is written with all its exact digits, not the
      // shortest digits followed by zeros.
      char whole[64];
      std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
      text += whole;
    } else {
      text += fixed;
    }
  }
  return copyOut(first, last, text.data(), text.size());
}

// strtod on a copy that ends: the callers pass a checked decimal number without blanks.
inline CharsResult parsed(const char* first, const char* last, double& value) {
  const std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  const double result = std::strtod(text.c_str(), &end);
  const size_t used = static_cast<size_t>(end - text.c_str());
  if (used == 0) return {const_cast<char*>(first), std::errc::invalid_argument};
  if (errno == ERANGE) return {const_cast<char*>(first + used), std::errc::result_out_of_range};
  value = result;
  return {const_cast<char*>(first + used), std::errc()};
}

}  // namespace durnix::web::compat
