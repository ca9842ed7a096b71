// The web build's conversions of reals (src/web/compat/float_chars.h) against the native
// library's std::to_chars and std::from_chars: every digit the same.
#include "web/compat/float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using durnix::web::compat::parsed;
using durnix::web::compat::printed;
using durnix::web::compat::shortest;

// Without a format, to_chars writes the fewest digits that read back as the same float. It adds no
// terminating zero, so the returned pointer marks the end of the string.
std::string nativeShortest(float value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string webShortest(float value) {
  char text[64];
  const auto result = shortest(text, text + sizeof text, value);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so compiles only in
  // functions returning void.
  EXPECT_EQ(result.ec, std::errc());
  return std::string(text, result.ptr);
}

// Powers of two (where the gap below a value is half the gap above), the limits, whole
// numbers and fixed-seed random bit patterns of every magnitude, both signs.
std::vector<float> testValues() {
  std::vector<float> values = {0.0f,
                               -0.0f,
                               1.0f,
                               0.1f,
                               90.0f,
                               1e7f,
                               1e-7f,
                               123456790.0f,
                               std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::epsilon()};
  // From 2^-149, the smallest subnormal float, to 2^127, the largest power of two a float holds.
  // Each is exact, so ldexp does not round.
  for (int e = -149; e <= 127; ++e) values.push_back(std::ldexp(1.0f, e));
  for (int n = 1; n < 100000; n += 37) values.push_back(static_cast<float>(n));
  std::mt19937 random(20261220);
  // The upper bound is the bit pattern of the largest finite float, so infinities, NaNs and
  // negative numbers are not drawn. Uniform bits give each exponent an equal share, about 780 of
  // the 200000 values.
  std::uniform_int_distribution<uint32_t> bits(0, 0x7f7fffffu);
  for (int n = 0; n < 200000; ++n) values.push_back(std::bit_cast<float>(bits(random)));
  // The size is taken before the loop because the loop appends to the same vector; testing
  // values.size() instead would never end.
  const size_t positive = values.size();
  for (size_t n = 0; n < positive; ++n) values.push_back(-values[n]);
  return values;
}

TEST(WebFloatChars, ShortestFormsEqualTheNativeLibrarys) {
  int differences = 0;
  for (float value : testValues()) {
    const std::string expected = nativeShortest(value), actual = webShortest(value);
    // The counter rises only on a mismatch, and goes on past ten, so the log stays short while the
    // final check still reports the full number.
    if (expected != actual && ++differences <= 10) {
      ADD_FAILURE() << "bits " << std::hex << std::bit_cast<uint32_t>(value) << ": native "
                    << expected << ", web " << actual;
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(WebFloatChars, FormsWithAPrecisionEqualTheNativeLibrarys) {
  struct Case {
    std::chars_format format;
    char conversion;
    int precision;
  };
  // With 149 decimals every float is written out exactly, since the smallest one, 2^-149, has its
  // last digit in that place. A general precision of 0 is treated as 1.
  const Case cases[] = {
      {std::chars_format::scientific, 'e', 6}, {std::chars_format::fixed, 'f', 0},
      {std::chars_format::fixed, 'f', 3},      {std::chars_format::fixed, 'f', 149},
      {std::chars_format::general, 'g', 0},    {std::chars_format::general, 'g', 6},
      {std::chars_format::general, 'g', 10}};
  std::vector<double> values;
  for (float value : testValues()) values.push_back(value);
  // Doubles beyond single precision, as the screening writes them.
  std::mt19937_64 random(20261220);
  // The bound is the bit pattern of the largest finite double, which again leaves out infinities
  // and NaNs.
  std::uniform_int_distribution<uint64_t> bits(0, 0x7fefffffffffffffu);
  for (int n = 0; n < 20000; ++n) values.push_back(std::bit_cast<double>(bits(random)));
  values.push_back(0.0000000000123456789);
  values.push_back(123456.0);
  values.push_back(1234567.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conversion + std::to_string(c.precision));
    // Each format is compared at the indices divisible by 7, about 61000 of the 426000 values.
    for (size_t n = 0; n < values.size(); n += 7) {
      const double value = values[n];
      // The longest text comes from the fixed form with 149 decimals: a sign, 309 digits, the
      // point and the decimals make 460 characters.
      char expected[1600], actual[1600];
      char* end =
          std::to_chars(expected, expected + sizeof expected, value, c.format, c.precision).ptr;
      const auto result = printed(actual, actual + sizeof actual, value, c.conversion, c.precision);
      ASSERT_EQ(result.ec, std::errc());
      // Unlike the test above, the first difference ends this one.
      ASSERT_EQ(std::string(expected, end), std::string(actual, result.ptr));
    }
  }
}

// Three characters are too few for either text: "123.5" needs five and "1.500000e+00" twelve.
TEST(WebFloatChars, ATooSmallBufferIsReported) {
  char text[3];
  EXPECT_EQ(shortest(text, text + sizeof text, 123.5f).ec, std::errc::value_too_large);
  EXPECT_EQ(printed(text, text + sizeof text, 1.5, 'e', 6).ec, std::errc::value_too_large);
}

TEST(WebFloatChars, ParsedNumbersEqualTheNativeLibrarys) {
  struct Case {
    const char* text;
  };
  const Case cases[] = {{"8.607"},        {"-0.5"},  {"1e-3"},
                        {"1.5e2"},        {"90"},    {"0.1000000000000000055511151231257827"},
                        {"3.4028235e38"}, {"1e400"}, {"1e-400"},
                        {"12abc"},        {"x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Both parsers read this one buffer, which is what makes their end pointers comparable below.
    const std::string text = c.text;
    // No case parses to -7, so a parser that reports success without storing a value is caught.
    double expected = -7, actual = -7;
    const auto native = std::from_chars(text.data(), text.data() + text.size(), expected);
    const auto web = parsed(text.data(), text.data() + text.size(), actual);
    EXPECT_EQ(native.ec, web.ec);
    // The end pointer shows how much was consumed: for "12abc" it stands at the "a", for "x" at
    // the start.
    EXPECT_EQ(native.ptr, web.ptr);
    // For "1e400", "1e-400" and "x" the native call reports an error, so only the error code and
    // the end pointer are compared.
    if (native.ec == std::errc()) {
      EXPECT_EQ(expected, actual);
    }
  }
}

}  // namespace
