// Number formats of the screen and the listing: the plain form and pictures.
#include "pictures/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "state/numbers.h"

namespace durnix {
namespace {

constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t p = 1;
  for (uint64_t& power : powers) power = std::exchange(p, p * 10);
  return powers;
}();

constexpr std::array<uint64_t, 18> kPowersOfFive = [] {
  std::array<uint64_t, 18> powers{};
  uint64_t p = 1;
  for (uint64_t& power : powers) power = std::exchange(p, p * 5);
  return powers;
}();

// The single-precision value of |value|, as it was stored. Magnitudes from 2^128 - 2^103 on
// round to infinity (that one is a tie, which goes to the even neighbour): such a value, or
// a NaN, cannot have been stored and is an arithmetic fault. The test is made in double, so
// that no out-of-range conversion happens.
float storedMagnitude(double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 0x1.ffffffp+127)) {
    throw PictureOverflow();
  }
  return stored(magnitude);
}

// A finite non-negative single-precision value as significand x 2^exponent, exactly.
struct BinaryValue {
  uint32_t significand;
  int exponent;
};

BinaryValue binaryValue(float magnitude) {
  const auto bits = std::bit_cast<uint32_t>(magnitude);
  const uint32_t biased = bits >> 23;
  const uint32_t fraction = bits & 0x7fffffu;
  if (biased == 0) return {fraction, -149};  // subnormal
  return {fraction | 0x800000u, static_cast<int>(biased) - 150};
}

int digitCount(uint64_t n) {
  int count = 1;
  while (count < 20 && n >= kPowersOfTen[static_cast<size_t>(count)]) ++count;
  return count;
}

// Seven significant decimal digits of a single-precision magnitude for the plain form, rounded
// to nearest on its exact binary value with an exact half going to the even digit (the digits
// the plain form has always shown): magnitude ~ digits x 10^(exponent - 6), digits in
// [10^6, 10^7); 0 for zero.
struct SevenDigits {
  uint32_t digits = 0;
  int exponent = 0;
};

// quotient + remainder / (2 x half), rounded to nearest, an exact half to even.
uint64_t roundedHalfEven(uint64_t quotient, uint64_t remainder, uint64_t half) {
  const bool up = remainder > half || (remainder == half && (quotient & 1u) != 0);
  return quotient + (up ? 1u : 0u);
}

SevenDigits sevenDigitsFromCount(uint64_t rounded, int exponent) {
  if (rounded == kPowersOfTen[7]) return {static_cast<uint32_t>(kPowersOfTen[6]), exponent + 1};
  return {static_cast<uint32_t>(rounded), exponent};
}

// The rare magnitudes outside the ranges of the integer paths: std::to_chars rounds exactly.
SevenDigits sevenDigitsByCharconv(float magnitude) {
  char text[32];
  const char* end = std::to_chars(text, text + sizeof text, static_cast<double>(magnitude),
                                  std::chars_format::scientific, 6)
                        .ptr;
  // text: d.dddddde+XX
  SevenDigits out;
  out.digits = static_cast<uint32_t>(text[0] - '0');
  for (int i = 2; i < 8; ++i) out.digits = out.digits * 10 + static_cast<uint32_t>(text[i] - '0');
  int power = 0;
  std::from_chars(text + 10, end, power);
  out.exponent = text[9] == '-' ? -power : power;
  return out;
}

SevenDigits sevenDigits(float magnitude) {
  if (magnitude == 0.0f) return {};
  const BinaryValue b = binaryValue(magnitude);
  if (b.exponent >= 0) {
    // A whole number of at least seven digits (the significand has 24 bits).
    if (b.exponent > 39) return sevenDigitsByCharconv(magnitude);
    const uint64_t n = uint64_t{b.significand} << b.exponent;
    const int count = digitCount(n);
    if (count == 7) return {static_cast<uint32_t>(n), 6};
    const uint64_t divisor = kPowersOfTen[static_cast<size_t>(count - 7)];
    return sevenDigitsFromCount(roundedHalfEven(n / divisor, n % divisor, divisor / 2), count - 1);
  }
  // magnitude = significand / 2^k, below 2^23. Scaled by 10^p for seven whole digits it is
  // significand x 5^p / 2^(k - p), with 5^p held in 64 bits up to p = 17 (magnitudes from
  // about 1e-11). The decimal exponent comes from the binary one (1233 / 4096 ~ log10 2):
  // a first guess, corrected by the size of the scaled value.
  const int k = -b.exponent;
  const int binaryExponent = static_cast<int>(std::bit_width(b.significand)) - 1 - k;
  int exponent = (binaryExponent * 1233) >> 12;
  for (;;) {
    const int p = 6 - exponent;
    const int shift = k - p;
    if (p < 0 || p > 17 || shift <= 0 || shift >= 64) return sevenDigitsByCharconv(magnitude);
    const uint64_t scaled = uint64_t{b.significand} * kPowersOfFive[static_cast<size_t>(p)];
    const uint64_t quotient = scaled >> shift;
    if (quotient >= kPowersOfTen[7]) {
      ++exponent;
    } else if (quotient < kPowersOfTen[6]) {
      --exponent;
    } else {
      const uint64_t remainder = scaled & ((uint64_t{1} << shift) - 1);
      const uint64_t half = uint64_t{1} << (shift - 1);
      return sevenDigitsFromCount(roundedHalfEven(quotient, remainder, half), exponent);
    }
  }
}

// The plain form of value into `out` (room for 24 characters); returns the end.
char* writePlainForm(char* out, double value) {
  const SevenDigits d = sevenDigits(storedMagnitude(value));
  if (d.digits == 0) return std::copy_n(" 0 ", 3, out);
  *out++ = value < 0 ? '-' : ' ';
  char digits[7];
  std::to_chars(digits, digits + 7, d.digits);
  int significant = 7;
  while (digits[significant - 1] == '0') --significant;
  if (d.exponent >= 7 || d.exponent < -7) {
    *out++ = digits[0];
    if (significant > 1) {
      *out++ = '.';
      out = std::copy(digits + 1, digits + significant, out);
    }
    *out++ = 'E';
    *out++ = d.exponent < 0 ? '-' : '+';
    const int power = std::abs(d.exponent);
    if (power < 10) *out++ = '0';
    out = std::to_chars(out, out + 3, power).ptr;
  } else if (d.exponent >= 0) {
    const int integerDigits = d.exponent + 1;
    out = std::copy(digits, digits + std::min(integerDigits, significant), out);
    out = std::fill_n(out, std::max(integerDigits - significant, 0), '0');
    if (significant > integerDigits) {
      *out++ = '.';
      out = std::copy(digits + integerDigits, digits + significant, out);
    }
  } else {
    *out++ = '.';
    out = std::fill_n(out, -d.exponent - 1, '0');
    out = std::copy(digits, digits + significant, out);
  }
  *out++ = ' ';
  return out;
}

// A picture taken apart: the literals around its field, and the field's digit positions
// before the point and its decimals.
struct Picture {
  std::string_view prefix;
  std::string_view field;
  std::string_view suffix;
  bool hasPoint = false;
  int integerPositions = 0;
  int decimals = 0;
};

Picture parsedPicture(std::string_view picture, size_t fieldStart) {
  size_t fieldEnd = fieldStart;
  size_t point = std::string_view::npos;  // the first point, in the field
  for (; fieldEnd < picture.size(); ++fieldEnd) {
    const char c = picture[fieldEnd];
    if (c == '.') {
      if (point == std::string_view::npos) point = fieldEnd - fieldStart;
    } else if (c != '#') {
      break;
    }
  }
  Picture p;
  p.prefix = picture.substr(0, fieldStart);
  p.field = picture.substr(fieldStart, fieldEnd - fieldStart);
  p.suffix = picture.substr(fieldEnd);
  p.hasPoint = point != std::string_view::npos;
  p.integerPositions = static_cast<int>(p.hasPoint ? point : p.field.size());
  p.decimals = p.hasPoint ? static_cast<int>(p.field.size() - point - 1) : 0;
  return p;
}

// "%" and the plain form without its leading blank, between the picture's literals.
void appendOverflowText(std::string& out, const Picture& p, double value) {
  char plain[24];
  const char* end = writePlainForm(plain, value);
  const char* begin = plain[0] == ' ' ? plain + 1 : plain;
  out.append(p.prefix).append(1, '%').append(begin, end).append(p.suffix);
}

// A rounded magnitude times 10^decimals: decimal digits without leading zeros ("0" for
// zero) followed by `zeros` more zeros. `fits` is false when the whole digits alone already
// need more positions than the field has.
// Held as a 64-bit number where the field allows (value), else as decimal digits.
struct ScaledDigits {
  char digits[200];  // at most 39 whole and 149 fraction digits of a single-precision value
  int size = 0;
  int zeros = 0;
  bool fits = true;
  bool inValue = false;  // the digits are those of `value`
  uint64_t value = 0;

  void assign(uint64_t n) {
    inValue = true;
    value = n;
    size = digitCount(n);
  }
  // The digit `fromRight` places left of the last one (0 beyond the first).
  char at(int fromRight) const {
    const int i = size - 1 - (fromRight - zeros);
    return fromRight < zeros || i < 0 ? '0' : digits[i];
  }
  bool isZero() const { return inValue ? value == 0 : size == 1 && digits[0] == '0'; }
};

// Fields too wide for 64-bit digit work: the exact decimal expansion from std::to_chars (a
// single-precision value has at most 39 whole and 149 fraction digits), rounded on its digits.
ScaledDigits scaledDigitsOfExpansion(float magnitude, int decimals) {
  const int fractionDigits = std::max(-binaryValue(magnitude).exponent, 0);
  char text[200];
  const char* end = std::to_chars(text, text + sizeof text, static_cast<double>(magnitude),
                                  std::chars_format::fixed, fractionDigits)
                        .ptr;
  const char* fraction = fractionDigits > 0 ? end - fractionDigits : end;
  const char* whole = text;
  const char* wholeEnd = fractionDigits > 0 ? fraction - 1 : end;  // before the point
  const int kept = std::min(decimals, fractionDigits);

  ScaledDigits out;
  out.zeros = decimals - kept;
  char* digits = out.digits;
  *digits++ = '0';  // room for a carry
  digits = std::copy(whole, wholeEnd, digits);
  digits = std::copy(fraction, fraction + kept, digits);
  if (kept < fractionDigits && fraction[kept] >= '5') {
    char* d = digits;
    while (*--d == '9') *d = '0';
    ++*d;
  }
  const char* first = out.digits;
  while (first + 1 < digits && *first == '0') ++first;
  out.size = static_cast<int>(digits - first);
  std::memmove(out.digits, first, static_cast<size_t>(out.size));  // the leading zeros off
  return out;
}

// The stored magnitude times 10^decimals, rounded half away from zero on its exact value: a
// 5 in the first dropped digit of the exact decimal expansion rounds up, so 0.125 gives 0.13
// and 28940.1484375 gives 28940.1. With magnitude = significand x 2^exponent this is whole
// arithmetic in 64 bits for fields of up to 19 whole digits and 17 decimals.
ScaledDigits scaledDigits(float magnitude, int decimals, int integerPositions) {
  if (integerPositions > 19 || decimals > 17) return scaledDigitsOfExpansion(magnitude, decimals);
  ScaledDigits out;
  out.assign(0);
  if (magnitude == 0.0f) return out;
  // Rounding cannot bring a magnitude of 10^integerPositions or more back into the field.
  if (magnitude >= static_cast<double>(kPowersOfTen[static_cast<size_t>(integerPositions)])) {
    out.fits = false;
    return out;
  }
  const BinaryValue b = binaryValue(magnitude);
  const int k = -b.exponent;  // magnitude x 10^decimals = significand x 5^k x 10^(decimals - k)
  if (k <= 0) {               // a whole number, below 10^19
    out.assign(uint64_t{b.significand} << -k);
    out.zeros = decimals;
  } else if (k <= decimals) {  // no digit is dropped
    out.assign(uint64_t{b.significand} * kPowersOfFive[static_cast<size_t>(k)]);
    out.zeros = decimals - k;
  } else {  // significand x 5^decimals / 2^(k - decimals), counted in halves to round
    const uint64_t scaled = uint64_t{b.significand} * kPowersOfFive[static_cast<size_t>(decimals)];
    const int shift = k - decimals;
    const uint64_t halves = shift > 64 ? 0 : scaled >> (shift - 1);
    out.assign((halves >> 1) + (halves & 1));
  }
  return out;
}

// The picture with its field filled: the scaled value right-aligned, its last `decimals`
// digits after the point, before the point its whole digits or a 0, which is dropped when
// the sign leaves no position for it; or the overflow text.
void appendFilledPicture(std::string& out, std::string_view picture, const Picture& p,
                         const ScaledDigits& v, double value) {
  if (!v.fits) return appendOverflowText(out, p, value);
  const bool negative = value < 0;
  const int allDigits = v.size + v.zeros;
  const bool wholeIsZero = v.isZero() || allDigits <= p.decimals;
  int wholeDigits = wholeIsZero ? 1 : allDigits - p.decimals;
  if (wholeIsZero && (negative ? 2 : 1) > p.integerPositions) wholeDigits = 0;
  if ((negative ? 1 : 0) + wholeDigits > p.integerPositions) {
    return appendOverflowText(out, p, value);
  }

  const size_t start = out.size();
  out.append(picture);
  char* const text = out.data() + start;
  char* const fieldBegin = text + (p.field.data() - picture.data());
  char* field = fieldBegin + p.field.size();
  if (v.inValue) {
    // The digits from the right: the zeros, those of the value, then zeros again.
    uint64_t n = v.value;
    int zeros = v.zeros;
    auto next = [&n, &zeros] {
      if (zeros > 0) {
        --zeros;
        return '0';
      }
      const char digit = static_cast<char>('0' + n % 10);
      n /= 10;
      return digit;
    };
    for (int i = 0; i < p.decimals; ++i) *--field = next();
    if (p.hasPoint) *--field = '.';
    for (int i = 0; i < wholeDigits; ++i) *--field = next();
  } else {
    int position = 0;
    for (; position < p.decimals; ++position) *--field = v.at(position);
    if (p.hasPoint) *--field = '.';
    for (int i = 0; i < wholeDigits; ++i) *--field = v.at(position + i);
  }
  if (negative) *--field = '-';
  std::fill(fieldBegin, field, ' ');
}

// A field without decimals and a whole number that fits it (below 2^24 in magnitude, so its
// stored value is itself): the digits right-aligned, a minus sign before them. The pictures of
// counts, indices and positions, written without the general rounding.
bool appendWholeInField(std::string& out, std::string_view picture, const Picture& p,
                        double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 0x1p24)) return false;
  const auto whole = static_cast<uint32_t>(magnitude);
  if (static_cast<double>(whole) != magnitude) return false;
  char digits[10];
  const char* end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
  const int count = static_cast<int>(end - digits);
  const bool negative = value < 0;
  if (count + (negative ? 1 : 0) > p.integerPositions) return false;  // the overflow form
  const size_t start = out.size();
  out.append(picture);
  char* const fieldBegin = out.data() + start + (p.field.data() - picture.data());
  char* field = fieldBegin + p.field.size();
  field = std::copy_backward(static_cast<const char*>(digits), end, field);
  if (negative) *--field = '-';
  std::fill(fieldBegin, field, ' ');
  return true;
}

}  // namespace

std::string plainForm(double value) {
  std::string text;
  appendPlainForm(text, value);
  return text;
}

// A whole number below 10^7 in magnitude: its plain form is its sign (a blank for zero and
// above), its digits and a blank. The one form most lists of indices take, written directly.
bool appendWholePlainForm(std::string& out, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e7)) return false;
  const auto whole = static_cast<uint32_t>(magnitude);
  if (static_cast<double>(whole) != magnitude) return false;
  char text[10];
  text[0] = value < 0 ? '-' : ' ';
  char* end = text + 1;
  if (whole < 10) {
    *end++ = static_cast<char>('0' + whole);
  } else {
    end = std::to_chars(end, text + 9, whole).ptr;
  }
  *end++ = ' ';
  out.append(text, end);
  return true;
}

void appendPlainForm(std::string& out, double value) {
  if (appendWholePlainForm(out, value)) return;
  char text[24];
  out.append(text, writePlainForm(text, value));
}

std::string formatPicture(std::string_view picture, double value) {
  std::string text;
  appendPicture(text, picture, value);
  return text;
}

void appendPicture(std::string& out, std::string_view picture, double value) {
  // The field starts at the first '#' or '.' (a plain loop: find_first_of searches the set
  // once for every character).
  size_t fieldStart = 0;
  while (fieldStart < picture.size() && picture[fieldStart] != '#' && picture[fieldStart] != '.') {
    ++fieldStart;
  }
  if (fieldStart == picture.size()) {
    out.append(picture);
    return;
  }
  const Picture p = parsedPicture(picture, fieldStart);
  if (!p.hasPoint && appendWholeInField(out, picture, p, value)) return;
  const float magnitude = storedMagnitude(value);
  appendFilledPicture(out, picture, p, scaledDigits(magnitude, p.decimals, p.integerPositions),
                      value);
}

}  // namespace durnix
