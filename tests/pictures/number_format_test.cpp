// Number formats: the plain form and pictures.
#include "pictures/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace durnix {
namespace {

TEST(PlainForm, ExamplesOfTheScreenRules) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{52, " 52 "}, {0.5, " .5 "}, {-2, "-2 "}, {0, " 0 "}};
  for (const Case& c : cases) EXPECT_EQ(plainForm(c.value), c.text) << c.value;
}

TEST(PlainForm, ShortDecimalsPrintExactly) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1, " 1 "},      {-1, "-1 "},        {100, " 100 "},        {120, " 120 "},
      {1.5, " 1.5 "},  {-0.25, "-.25 "},   {0.001, " .001 "},     {10.5, " 10.5 "},
      {0.1, " .1 "},   {6.603, " 6.603 "}, {-128.96, "-128.96 "}, {1234567, " 1234567 "},
      {0.05, " .05 "}, {90, " 90 "},       {2.25, " 2.25 "},      {25.566, " 25.566 "},
  };
  for (const Case& c : cases) EXPECT_EQ(plainForm(c.value), c.text) << c.value;
}

TEST(PlainForm, SinglePrecisionValuesShowNoBinaryNoise) {
  // 0.1 and 0.3333 are not exact in binary; the plain form shows the decimal that was stored.
  EXPECT_EQ(plainForm(static_cast<float>(0.1)), " .1 ");
  EXPECT_EQ(plainForm(static_cast<float>(0.3333)), " .3333 ");
  EXPECT_EQ(plainForm(static_cast<float>(119.99)), " 119.99 ");
}

TEST(PlainForm, VeryLargeAndVerySmallMagnitudesUseAnExponent) {
  struct Case {
    double value;
  } cases[] = {{1e10}, {2.5e12}, {-3e20}, {1e-10}, {-4.5e-9}, {6.25e30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string text = plainForm(c.value);
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.front(), c.value < 0 ? '-' : ' ');
    EXPECT_EQ(text.back(), ' ');
    const size_t e = text.find('E');
    ASSERT_NE(e, std::string::npos) << text;
    ASSERT_LT(e + 1, text.size());
    EXPECT_TRUE(text[e + 1] == '+' || text[e + 1] == '-') << text;
    // The text reads back as the single-precision value.
    const double back = std::strtod(text.c_str(), nullptr);
    EXPECT_NEAR(back, c.value, std::fabs(c.value) * 1e-6) << text;
  }
}

TEST(Picture, ExamplesOfTheScreenRules) {
  struct Case {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      {"##.##", 0.5, " 0.50"},      {"##", 123, "%123 "},
      {" #.##", 0.125, " 0.13"},  // a 5 in the first dropped digit rounds up
      {"#.##", 0.005, "0.00"},    // stored as 0.004999999888...
      {" #.##", 0.004, " 0.00"},    {"##.##", -1, "-1.00"},
      {"###.#", 0.5, "  0.5"},      {"###.#", -1, " -1.0"},
      {" ###.###", 10, "  10.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatPicture(c.picture, c.value), c.text)
        << '"' << c.picture << "\" with " << c.value;
  }
}

TEST(Picture, FieldsOfThePictureSet) {
  struct Case {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      {"######", 56, "    56"},
      {"######", 123456, "123456"},
      {"######", -12345, "-12345"},
      {"####", 52, "  52"},
      {"####", 180, " 180"},
      {"####", 0, "   0"},
      {"###", 90, " 90"},
      {"###", -12, "-12"},
      {"###", 1.5, "  2"},  // rounded half away from zero
      {"###", -2.5, " -3"},
      {" #", 5, " 5"},
      {"#", 3, "3"},
      {"#", 0, "0"},
      {"## ", 7, " 7 "},
      {"## ", 12, "12 "},
      {"###.##", 9.999, " 10.00"},  // rounding carries into the integer part
      {"##.##", -2.675, "-2.67"},   // stored as -2.674999952...
      {"###.#", -0.05, " -0.1"},
      {"####.###", 0.0005, "   0.001"},
      {"###.###", -0.25, " -0.250"},
      {" ###.##", 109.4667, " 109.47"},
      {"#####.##", 1234.5, " 1234.50"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatPicture(c.picture, c.value), c.text)
        << '"' << c.picture << "\" with " << c.value;
  }
}

TEST(Picture, AVolumeIsRoundedFromItsStoredValue) {
  // The conventional volume of the cell 30.7035, 57.441, 21.7107, 55.462, 90, 36.699 P is
  // stored as 28940.1484375; its seven significant digits 28940.15 would round up.
  EXPECT_EQ(formatPicture(" #######.#", 28940.1484375), "   28940.1");
}

TEST(Picture, RoundsTheExactStoredValueNotItsSevenSignificantDigits) {
  struct Case {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      // The stored value lies below the half that its seven digits show.
      {"#.##", 0.005, "0.00"},             // 0.004999999888...
      {"#.##", 0.285, "0.28"},             // 0.284999996...
      {"##.##", 9.995, " 9.99"},           // 9.994999885...
      {"##.##", -2.675, "-2.67"},          // -2.674999952...
      {"###.##", 1.005, "  1.00"},         // 1.004999995...
      {" ##.#", 4.35, "  4.3"},            // 4.349999904...
      {"#####.##", 1234.565, " 1234.56"},  // 1234.564941...
      // More digits than seven are shown as stored.
      {" #######.#", 1234567.8, " 1234567.8"},  // 1234567.75
      {"########", 12345678, "12345678"},
      // A 5 first and more after it, or an exact half, rounds away from zero.
      {"#.##", 0.045, "0.05"},           // 0.045000001788...
      {" ###.##", 152.345, " 152.35"},   // 152.345001220...
      {"####.###", 0.0005, "   0.001"},  // 0.000500000023...
      {" #.##", 0.125, " 0.13"},
      {"##.##", -0.125, "-0.13"},
      {"###", 2.5, "  3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatPicture(c.picture, c.value), c.text)
        << '"' << c.picture << "\" with " << c.value;
  }
}

TEST(Picture, ValuesThatDoNotFitShowPercentAndThePlainForm) {
  struct Case {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      {"######", 1234567, "%1234567 "},
      {"###", -123, "%-123 "},  // the minus sign takes a digit position
      {"##.##", -10, "%-10 "},
      {"##.##", 100, "%100 "},
      {"#", -1, "%-1 "},
      {"#", 10, "%10 "},
      {" #", 12, " %12 "},  // literals stay around the overflow
      {"## ", 100, "%100  "},
      {"###.#", 1234.5, "%1234.5 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatPicture(c.picture, c.value), c.text)
        << '"' << c.picture << "\" with " << c.value;
  }
}

TEST(Picture, OverflowOfAVeryLargeValueUsesTheExponentPlainForm) {
  struct Case {
    const char* picture;
    double value;
  } cases[] = {{" #######.#", 10000000}, {"####.###", 1e8}, {"###.##", -2.5e12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.picture + "\" with " + std::to_string(c.value));
    const std::string plain = plainForm(c.value);
    const std::string prefix = c.picture[0] == ' ' ? " " : "";
    EXPECT_EQ(formatPicture(c.picture, c.value), prefix + "%" + plain.substr(plain[0] == ' '));
  }
  // The volume one below the limit still fits the field.
  EXPECT_EQ(formatPicture(" #######.#", 9999999), " 9999999.0");
}

TEST(NumberFormat, AValueBeyondTheSinglePrecisionRangeIsAnArithmeticFault) {
  struct Case {
    double value;
  } cases[] = {{1e39}, {-1e39}, {HUGE_VAL}, {std::nan("")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_THROW(plainForm(c.value), PictureOverflow);
    EXPECT_THROW(formatPicture("###.##", c.value), PictureOverflow);
  }
  // The largest single-precision values still print.
  EXPECT_EQ(plainForm(3.4e38).substr(0, 4), " 3.4");
  EXPECT_EQ(formatPicture(" #.##", 3.4e38).substr(0, 6), " %3.4E");
}

TEST(NumberFormat, TheFaultComesFromTheFirstValueThatRoundsToInfinity) {
  // 2^128 - 2^103 lies halfway between the largest single and 2^128 and goes to the even one,
  // which is infinity; every double below it is stored as a finite single.
  struct Case {
    double value;
  } cases[] = {{0x1.ffffffp127}, {-0x1.ffffffp127}, {1e300}, {-HUGE_VAL}, {-std::nan("")}};
  const auto expectFault = [](auto format) {
    try {
      format();
      ADD_FAILURE() << "no fault";
    } catch (const PictureOverflow& fault) {
      EXPECT_STREQ(fault.what(), "overflow: a number out of range");
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    expectFault([&] { plainForm(c.value); });
    expectFault([&] { formatPicture(" #######.#", c.value); });
  }
  EXPECT_EQ(plainForm(0x1.fffffefffffffp127), " 3.402823E+38 ");
  EXPECT_EQ(formatPicture("##", -0x1.fffffefffffffp127), "%-3.402823E+38 ");
}

TEST(PlainForm, SevenDigitTiesAndTheEdgesOfTheDecimalForm) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      // An exact half in the eighth digit goes to the even seventh digit.
      {1234567.5, " 1234568 "},
      {1234566.5, " 1234566 "},
      {-123456.25, "-123456.2 "},
      {12345675, " 1.234568E+07 "},
      {12345665, " 1.234566E+07 "},
      {9999999.5, " 1E+07 "},  // the carry reaches the eighth digit and the exponent form
      {9999999, " 9999999 "},
      {1e7, " 1E+07 "},
      {-1.5e7, "-1.5E+07 "},
      {1e-7, " .0000001 "},                  // the smallest magnitude without an exponent
      {0x1.fffffep-23, " .0000002384186 "},  // the longest plain form
      {0x1p-24, " 5.960464E-08 "},
      {-0x1p-25, "-2.980232E-08 "},
      {0x1p-149, " 1.401298E-45 "},  // the smallest subnormal single
      {0x1p-126, " 1.175494E-38 "},
      {1e-50, " 0 "},  // stored as zero: no sign
      {-1e-50, " 0 "},
      {-0.0, " 0 "},
  };
  for (const Case& c : cases) EXPECT_EQ(plainForm(c.value), c.text) << c.value;
}

TEST(Picture, SignsAndZerosAtTheEdgesOfTheField) {
  struct Case {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      {"##.##", -0.001, "-0.00"},  // rounded to zero, the minus sign stays
      {"##.##", -1e-50, "-0.00"},  // stored as zero, the minus sign stays
      {"##.##", -0.0, " 0.00"},
      {"#.##", -0.5, "-.50"},  // the sign takes the position of the 0
      {" #.##", -0.004, " -.00"},
      {".##", 0.5, ".50"},  // no position before the point: no 0
      {".##", 1, "%1 "},
      {".##", -0.25, "%-.25 "},  // no position for the sign
      {"#.", 2.5, "3."},
      {"###.##", 99.999, "100.00"},
      {"##.##", 99.996, "%99.996 "},  // the rounding carries beyond the field
      {"#####", 99999.5, "%99999.5 "},
      {"abc", 5, "abc"},  // no field: the literals alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatPicture(c.picture, c.value), c.text)
        << '"' << c.picture << "\" with " << c.value;
  }
}

// ---------------------------------------------------------------------------------------------
// An independent oracle: the exact decimal expansion of each single-precision value by long
// arithmetic, then the printing rules on decimal digit strings.

// A non-negative decimal number: the integer part without leading zeros ("0" below one) and
// the fraction without trailing zeros.
struct Decimal {
  std::string integer = "0";
  std::string fraction;
};

Decimal trimmed(std::string integer, std::string fraction) {
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  if (integer.empty()) integer = "0";
  fraction.erase(fraction.find_last_not_of('0') + 1);
  return {integer, fraction};
}

// The exact value of a finite single-precision magnitude: it is a whole significand times a
// power of two, and 2^-k = 5^k / 10^k, so long multiplication by 2 or by 5 gives every digit.
Decimal exactDecimal(float magnitude) {
  int exponent = 0;
  const float mantissa = std::frexp(magnitude, &exponent);  // magnitude = mantissa * 2^exponent
  const auto significand = static_cast<uint32_t>(std::ldexp(mantissa, 24));
  exponent -= 24;
  std::vector<int> digits;  // least significant first
  for (uint32_t s = significand; s > 0; s /= 10) digits.push_back(static_cast<int>(s % 10));
  // Multiplied by 5 (or 2) |exponent| times, up to 13 (or 30) factors at a time.
  const uint64_t base = exponent < 0 ? 5 : 2;
  const int chunk = exponent < 0 ? 13 : 30;
  for (int left = std::abs(exponent); left > 0; left -= chunk) {
    uint64_t factor = 1;
    for (int n = 0; n < std::min(left, chunk); ++n) factor *= base;
    uint64_t carry = 0;
    for (int& d : digits) {
      const uint64_t product = static_cast<uint64_t>(d) * factor + carry;
      d = static_cast<int>(product % 10);
      carry = product / 10;
    }
    for (; carry > 0; carry /= 10) digits.push_back(static_cast<int>(carry % 10));
  }
  std::string text;
  for (auto d = digits.rbegin(); d != digits.rend(); ++d)
    text.push_back(static_cast<char>('0' + *d));
  const size_t fractionDigits = exponent < 0 ? static_cast<size_t>(-exponent) : 0;
  if (text.size() <= fractionDigits) text.insert(0, fractionDigits + 1 - text.size(), '0');
  const size_t point = text.size() - fractionDigits;
  return trimmed(text.substr(0, point), text.substr(point));
}

// One added in the last place of a string of decimal digits.
std::string plusOne(std::string digits) {
  size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) return "1" + digits;
  ++digits[i - 1];
  return digits;
}

// Seven significant digits, rounded to nearest with an exact half going to the even digit:
// the digits d1..d7 and the power of ten of d1.
struct Significant {
  std::string digits;
  int exponent = 0;
};

Significant sevenSignificantDigits(const Decimal& x) {
  const std::string all = x.integer + x.fraction;
  const size_t first = all.find_first_not_of('0');
  Significant s{all.substr(first, 7),
                static_cast<int>(x.integer.size()) - 1 - static_cast<int>(first)};
  s.digits.resize(7, '0');
  const std::string dropped = all.size() > first + 7 ? all.substr(first + 7) : "";
  const bool aboveHalf = !dropped.empty() && dropped.find_first_not_of('0', 1) != std::string::npos;
  const bool odd = (s.digits[6] - '0') % 2 == 1;
  if (!dropped.empty() && (dropped[0] > '5' || (dropped[0] == '5' && (aboveHalf || odd)))) {
    s.digits = plusOne(s.digits);
    if (s.digits.size() == 8) {  // 9999999.5 became 10000000
      s.digits.pop_back();
      ++s.exponent;
    }
  }
  return s;
}

Decimal decimalOf(const Significant& s) {
  if (s.exponent < 0)
    return trimmed("0", std::string(static_cast<size_t>(-s.exponent - 1), '0') + s.digits);
  std::string digits = s.digits;
  const size_t integerDigits = static_cast<size_t>(s.exponent) + 1;
  if (digits.size() < integerDigits) digits.resize(integerDigits, '0');
  return trimmed(digits.substr(0, integerDigits), digits.substr(integerDigits));
}

// The magnitude rounded to `places` decimals, a 5 or more in the first dropped digit going
// away from zero, times 10^places: its digits without leading zeros ("0" for zero).
std::string roundedToPlaces(const Decimal& x, int places) {
  std::string fraction = x.fraction;
  fraction.resize(std::max(fraction.size(), static_cast<size_t>(places) + 1), '0');
  std::string scaled = x.integer + fraction.substr(0, static_cast<size_t>(places));
  if (fraction[static_cast<size_t>(places)] >= '5') scaled = plusOne(scaled);
  return trimmed(scaled, "").integer;
}

// A value with what the oracle derives from it once: the exact decimal of its stored
// magnitude, the seven significant digits of that and its plain form.
struct OracleValue {
  explicit OracleValue(double v);
  // roundedToPlaces(exact, decimals), kept for the next picture with as many decimals.
  const std::string& rounded(int decimals) const;

  double value;
  Decimal exact;
  Significant seven;
  std::string plain;
  mutable std::vector<std::pair<int, std::string>> roundings;
};

std::string plainFormOf(const OracleValue& x) {
  if (x.exact.integer == "0" && x.exact.fraction.empty()) return " 0 ";
  const Significant& s = x.seven;
  std::string body;
  if (s.exponent >= 7 || s.exponent < -7) {
    const std::string significant = s.digits.substr(0, s.digits.find_last_not_of('0') + 1);
    body = significant.substr(0, 1);
    if (significant.size() > 1) body += "." + significant.substr(1);
    const std::string power = std::to_string(std::abs(s.exponent));
    body += std::string("E") + (s.exponent < 0 ? "-" : "+") + (power.size() < 2 ? "0" : "") + power;
  } else {
    const Decimal d = decimalOf(s);
    body = d.integer == "0" ? "" : d.integer;
    if (!d.fraction.empty()) body += "." + d.fraction;
  }
  return (x.value < 0 ? "-" : " ") + body + " ";
}

OracleValue::OracleValue(double v)
    : value(v), exact(exactDecimal(static_cast<float>(std::fabs(v)))) {
  const bool zero = exact.integer == "0" && exact.fraction.empty();
  if (!zero) seven = sevenSignificantDigits(exact);
  plain = plainFormOf(*this);
}

std::string expectedPlainForm(double value) { return OracleValue(value).plain; }

const std::string& OracleValue::rounded(int decimals) const {
  for (const auto& [places, digits] : roundings) {
    if (places == decimals) return digits;
  }
  return roundings.emplace_back(decimals, roundedToPlaces(exact, decimals)).second;
}

// A picture written out by hand as its parts, so that the oracle does not parse pictures.
struct PictureShape {
  const char* picture;
  const char* prefix;
  int integerPositions;
  int decimals;  // -1: no decimal point
  const char* suffix;
};

std::string expectedPicture(const PictureShape& shape, const OracleValue& x) {
  const bool point = shape.decimals >= 0;
  const int decimals = point ? shape.decimals : 0;
  std::string scaled = x.rounded(decimals);  // the exact stored value
  if (scaled.size() <= static_cast<size_t>(decimals)) {
    scaled.insert(0, static_cast<size_t>(decimals) + 1 - scaled.size(), '0');
  }
  std::string integer = scaled.substr(0, scaled.size() - static_cast<size_t>(decimals));
  const std::string fraction = scaled.substr(integer.size());
  const bool negative = x.value < 0;
  const int signPositions = negative ? 1 : 0;
  // The 0 before the point is shown only when a position is left for it.
  if (integer == "0" && shape.integerPositions < signPositions + 1) integer.clear();
  if (signPositions + static_cast<int>(integer.size()) > shape.integerPositions) {
    return shape.prefix + ("%" + x.plain.substr(x.plain[0] == ' ' ? 1 : 0)) + shape.suffix;
  }
  const std::string body = (negative ? "-" : "") + integer + (point ? "." + fraction : "");
  const size_t width = static_cast<size_t>(shape.integerPositions + (point ? 1 + decimals : 0));
  return shape.prefix + std::string(width - body.size(), ' ') + body + shape.suffix;
}

std::string expectedPicture(const PictureShape& shape, double value) {
  return expectedPicture(shape, OracleValue(value));
}

// Every picture the program prints with.
const PictureShape kProgramPictures[] = {
    {"#", "", 1, -1, ""},       {" #", " ", 1, -1, ""},      {"##", "", 2, -1, ""},
    {"## ", "", 2, -1, " "},    {"###", "", 3, -1, ""},      {"####", "", 4, -1, ""},
    {"#####", "", 5, -1, ""},   {"######", "", 6, -1, ""},   {"#.##", "", 1, 2, ""},
    {" #.##", " ", 1, 2, ""},   {" ##.#", " ", 2, 1, ""},    {"##.##", "", 2, 2, ""},
    {"###.#", "", 3, 1, ""},    {"###.##", "", 3, 2, ""},    {" ###.##", " ", 3, 2, ""},
    {"###.###", "", 3, 3, ""},  {" ###.###", " ", 3, 3, ""}, {"####.##", "", 4, 2, ""},
    {"####.###", "", 4, 3, ""}, {"#####.##", "", 5, 2, ""},  {" #######.#", " ", 7, 1, ""},
};

// Shapes at the edges of the picture rules: no position before the point, a point at the
// end, text on both sides, fields too wide for 64-bit digit work.
const PictureShape kEdgePictures[] = {
    {".##", "", 0, 2, ""},
    {"#.", "", 1, 0, ""},
    {"a = [###.#] A", "a = [", 3, 1, "] A"},
    {"#########################.##", "", 25, 2, ""},
    {"##.#####################", "", 2, 21, ""},
    {"########################################.#", "", 40, 1, ""},
};

float floatOf(uint32_t bits) {
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Values for the comparison, from a fixed seed: every magnitude, the decimals the program
// shows, exact ties, near-ties, and the edges of the single-precision range.
std::vector<OracleValue> comparisonValues() {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  std::vector<double> values = {
      0.0,
      -0.0,
      1e-50,
      -1e-50,
      0x1p-149,
      -0x1p-149,
      0x1p-126,
      0x1.fffffep127,
      -0x1.fffffep127,
      0x1.fffffefffffffp127,  // the largest double that is stored as the largest single
      0.5,
      0.125,
      -0.125,
      0.005,
      0.0005,
      2.675,
      -2.675,
      9.995,
      99.995,
      -99.995,
      999.9995,
      28940.1484375,
      9999999,
      9999999.4,
      9999999.5,
      -9999999.5,
      1e7,
      1234567.5,
      1234566.5,
      12345675,
      12345665,
      16777215,
      16777216,
      0.1,
      0.3333,
      119.99,
      1e-7,
      9.9999999e-8,
  };
  for (int p = -40; p <= 38; ++p) {
    const auto power = static_cast<float>(std::pow(10.0, p));
    for (float f : {power, std::nextafter(power, 0.0f), std::nextafter(power, kInfinity)}) {
      values.push_back(f);
      values.push_back(-f);
    }
  }
  std::mt19937 random(19761101u);
  const auto unit = [&random] { return static_cast<double>(random()) / 4294967296.0; };
  const auto sign = [&random] { return random() % 4 == 0 ? -1.0 : 1.0; };
  for (int n = 0; n < 15000; ++n) {  // every finite bit pattern equally likely
    const uint32_t bits = static_cast<uint32_t>(random()) & 0x7fffffffu;
    if ((bits >> 23) != 0xff) values.push_back(sign() * floatOf(bits));
  }
  for (int n = 0; n < 15000; ++n) {  // magnitudes 1e-9 .. 1e10 evenly, as doubles
    values.push_back(sign() * std::pow(10.0, -9.0 + 19.0 * unit()));
  }
  for (int n = 0; n < 15000; ++n) {  // q / 2^j: exact ties at one to four decimals and at 7 digits
    const double q = static_cast<double>(random() % (1u << 24));
    values.push_back(sign() * std::ldexp(q, -static_cast<int>(random() % 28)));
  }
  for (int n = 0; n < 15000; ++n) {  // decimals with a final 5 one place beyond 0 to 4 decimals
    const int places = static_cast<int>(random() % 5);
    const double digits = std::floor(unit() * std::pow(10.0, 1 + random() % 8));
    values.push_back(sign() * static_cast<float>((digits * 10 + 5) / std::pow(10.0, places + 1)));
  }
  for (int n = 0; n < 5000; ++n) values.push_back(sign() * static_cast<double>(random() % 2000000));
  return {values.begin(), values.end()};
}

std::string hexText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

TEST(NumberFormatOracle, TheOracleKnowsTheScreenExamples) {
  // The oracle is checked once against worked examples before it judges the program.
  EXPECT_EQ(exactDecimal(0.125f).fraction, "125");
  EXPECT_EQ(exactDecimal(0.005f).fraction, "004999999888241291046142578125");
  EXPECT_EQ(exactDecimal(0.0005f).fraction, "0005000000237487256526947021484375");
  EXPECT_EQ(exactDecimal(28940.148f).integer + "." + exactDecimal(28940.148f).fraction,
            "28940.1484375");
  EXPECT_EQ(exactDecimal(0x1p-149f).fraction.size(), 149u);
  EXPECT_EQ(exactDecimal(0x1.fffffep127f).integer, "340282346638528859811704183484516925440");
  EXPECT_EQ(expectedPlainForm(52), " 52 ");
  EXPECT_EQ(expectedPlainForm(0.5), " .5 ");
  EXPECT_EQ(expectedPlainForm(-2), "-2 ");
  EXPECT_EQ(expectedPicture({"##.##", "", 2, 2, ""}, 0.5), " 0.50");
  EXPECT_EQ(expectedPicture({"##", "", 2, -1, ""}, 123), "%123 ");
}

TEST(NumberFormatOracle, PlainFormOfFixedSeedValues) {
  int mismatches = 0;
  for (const OracleValue& x : comparisonValues()) {
    const std::string actual = plainForm(x.value);
    if (actual != x.plain && ++mismatches <= 10) {
      ADD_FAILURE() << hexText(x.value) << " (" << x.value << "): \"" << actual << "\", expected \""
                    << x.plain << '"';
    }
  }
  EXPECT_EQ(mismatches, 0);
}

void expectPicturesAsTheOracle(const PictureShape* begin, const PictureShape* end) {
  const std::vector<OracleValue> values = comparisonValues();
  for (const PictureShape* shape = begin; shape != end; ++shape) {
    SCOPED_TRACE(std::string("\"") + shape->picture + '"');
    int mismatches = 0;
    for (const OracleValue& x : values) {
      const std::string expected = expectedPicture(*shape, x);
      const std::string actual = formatPicture(shape->picture, x.value);
      if (actual != expected && ++mismatches <= 10) {
        ADD_FAILURE() << hexText(x.value) << " (" << x.value << "): \"" << actual
                      << "\", expected \"" << expected << '"';
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(NumberFormatOracle, ProgramPicturesOfFixedSeedValues) {
  expectPicturesAsTheOracle(std::begin(kProgramPictures), std::end(kProgramPictures));
}

TEST(NumberFormatOracle, EdgePictureShapesOfFixedSeedValues) {
  expectPicturesAsTheOracle(std::begin(kEdgePictures), std::end(kEdgePictures));
}

}  // namespace
}  // namespace durnix
