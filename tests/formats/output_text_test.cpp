// Pieces of every output format: shortest numbers, JSON strings and CSV fields from file texts.
#include "formats/output_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace durnix::formats {
namespace {

TEST(AppendShortest, TheShortestTextThatReadsBackToTheSameFloat) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {8.607f, "8.607"},
      {90.0f, "90"},
      {-0.5f, "-0.5"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1e30f, "1e+30"},
      {0.1f, "0.1"},
      {111.74f, "111.74"},
      {1.0f / 3, "0.33333334"},
      {16777216.0f, "16777216"},
      {1e-7f, "1e-07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextBuffer out;
    out += 'x';
    appendShortest(out, c.value);
    EXPECT_EQ(out.view(), std::string("x") + c.text);
  }
}

TEST(AppendShortest, EveryTextReadsBackExactlyAndIsValidJson) {
  std::mt19937 random(20240101);
  std::uniform_int_distribution<uint32_t> bits;
  for (int n = 0; n < 20000; ++n) {
    uint32_t pattern = bits(random);
    float value;
    std::memcpy(&value, &pattern, sizeof value);
    if (!std::isfinite(value)) continue;
    TextBuffer buffer;
    appendShortest(buffer, value);
    const std::string out = buffer.str();
    float back = 0;
    const auto result = std::from_chars(out.data(), out.data() + out.size(), back);
    ASSERT_EQ(result.ptr, out.data() + out.size()) << out;
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << out;
    const nlohmann::json parsed = nlohmann::json::parse(out);
    ASSERT_TRUE(parsed.is_number()) << out;
    ASSERT_EQ(static_cast<float>(parsed.get<double>()), value) << out;
  }
}

TEST(AppendShortest, WholeNumbersAsTheStandardLibraryWritesThem) {
  for (int n = -200000; n <= 200000; n += 7) {
    for (float value : {static_cast<float>(n), static_cast<float>(n) + 0.5f}) {
      char expected[32];
      const auto end = std::to_chars(expected, expected + sizeof expected, value).ptr;
      TextBuffer out;
      appendShortest(out, value);
      ASSERT_EQ(out.view(), std::string(expected, end)) << value;
    }
  }
  TextBuffer zeros;
  appendShortest(zeros, -0.0f);
  appendShortest(zeros, 0.0f);
  EXPECT_EQ(zeros.view(), "-00");
}

// The text of the standard library's shortest form.
std::string toChars(float value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

TEST(AppendShortest, TheStandardLibrarysTextForEveryKindOfValue) {
  std::vector<float> values;
  // Every float of a few stretches: around 1, 90 and 120 degrees, 0.001 and 100000 (where
  // whole numbers take the exponent form), and powers of two.
  for (float start : {1.0f, 89.99f, 119.99f, 0.001f, 0.00099f, 99990.0f, 4096.0f, 0.125f}) {
    float value = start;
    for (int n = 0; n < 20000; ++n, value = std::nextafter(value, HUGE_VALF)) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  // Values of a few decimals, as files hold them, and random values of every magnitude.
  for (int n = 1; n < 200000; ++n) values.push_back(static_cast<float>(n) / 1000.0f);
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> uniform(0.0f, 150.0f);
  std::uniform_int_distribution<uint32_t> bits;
  for (int n = 0; n < 200000; ++n) {
    values.push_back(uniform(random));
    uint32_t pattern = bits(random);
    float value;
    std::memcpy(&value, &pattern, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
  for (float value : values) {
    TextBuffer out;
    appendShortest(out, value);
    ASSERT_EQ(out.view(), toChars(value)) << std::hexfloat << value;
  }
}

// Where the digits or the layout change: each side of every power of two (below one the
// spacing of the floats halves) and of every power of ten, the subnormal values, the largest
// value, the whole numbers above 2^24 whose fixed form shows more digits than the shortest
// form has, and the lengths at which the exponent form becomes the shorter.
TEST(AppendShortest, TheStandardLibrarysTextWhereTheFormChanges) {
  std::vector<float> values;
  const auto around = [&](float centre, int steps) {
    float below = centre, above = centre;
    for (int n = 0; n < steps; ++n) {
      values.push_back(below);
      if (std::isfinite(above)) values.push_back(above);
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, HUGE_VALF);
    }
  };
  for (int e = -149; e <= 127; ++e) around(std::ldexp(1.0f, e), 4);
  for (int e = -45; e <= 38; ++e) around(static_cast<float>(std::pow(10.0, e)), 40);
  for (uint32_t bits = 1; bits < 50000; ++bits) values.push_back(std::bit_cast<float>(bits));
  for (uint32_t bits = 0x007FFFFFu; bits > 0x007F0000u; --bits) {
    values.push_back(std::bit_cast<float>(bits));
  }
  around(std::numeric_limits<float>::max(), 100);
  for (float whole : {123456790528.0f, 8589934592.0f, 50331648.0f, 1e12f, 9.999999e12f, 1e13f,
                      99999.0f, 100000.0f, 100001.0f, 0.0001f, 0.00012f, 0.001f, 0.0012345678f}) {
    around(whole, 1000);
  }
  for (float value : values) {
    for (float signedValue : {value, -value}) {
      TextBuffer out;
      appendShortest(out, signedValue);
      ASSERT_EQ(out.view(), toChars(signedValue)) << std::hexfloat << signedValue;
    }
  }
}

TEST(AppendShortest, RefusesNumbersThatAreNotFinite) {
  for (float value :
       {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN()}) {
    TextBuffer out;
    out += "kept";
    EXPECT_THROW(appendShortest(out, value), NonFiniteNumber);
    EXPECT_EQ(out.view(), "kept");
  }
  try {
    checkedFinite(std::numeric_limits<float>::infinity());
    FAIL() << "no exception";
  } catch (const NonFiniteNumber& error) {
    EXPECT_STREQ(error.what(), "the analysis gave a number that is not finite");
  }
}

TEST(AppendJsonString, EscapesAndRepairsTextsFromFiles) {
  struct Case {
    std::string text;
    const char* json;
  } cases[] = {
      {"cells.csv:2", "\"cells.csv:2\""},
      {"say \"urea\"", "\"say \\\"urea\\\"\""},
      {"C:\\data\\x.cif", "\"C:\\\\data\\\\x.cif\""},
      {"two\nlines\tand\r", "\"two\\nlines\\tand\\r\""},
      {std::string("nul\0bell\x07", 9) + "\x1f\x7f\b\f",
       "\"nul\\u0000bell\\u0007\\u001f\\u007f\\b\\f\""},
      {"\xC3\x85ngstr\xC3\xB6m \xE2\x84\xAB \xF0\x9F\x94\xAC",
       "\"\xC3\x85ngstr\xC3\xB6m \xE2\x84\xAB \xF0\x9F\x94\xAC\""},
      // Invalid UTF-8: a stray continuation byte, a cut sequence, an overlong form, a
      // surrogate, beyond U+10FFFF, a byte that never occurs.
      {"a\x80z", "\"a\xEF\xBF\xBDz\""},
      {"cut\xE2\x84", "\"cut\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xFF", "\"\xEF\xBF\xBD\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TextBuffer out;
    appendJsonString(out, c.text);
    EXPECT_EQ(out.view(), c.json);
    // An independent JSON reader reads it back as a string.
    const nlohmann::json parsed = nlohmann::json::parse(out.str());
    EXPECT_TRUE(parsed.is_string());
  }
}

TEST(AppendJsonString, ValidTextReadsBackUnchanged) {
  const std::string text = "id \"x\" \\ \n\t\x01 \xC3\x85 \xF0\x9F\x94\xAC end";
  TextBuffer out;
  appendJsonString(out, text);
  EXPECT_EQ(nlohmann::json::parse(out.str()).get<std::string>(), text);
}

TEST(AppendCsvField, QuotesOnlyWhereRfc4180NeedsIt) {
  struct Case {
    std::string text;
    const char* field;
  } cases[] = {
      {"corundum", "corundum"},
      {"glycine, alpha", "\"glycine, alpha\""},
      {"say \"urea\"", "\"say \"\"urea\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {" padded ", "\" padded \""},
      {"", ""},
      {"bad\xFF", "bad\xEF\xBF\xBD"},
      {"bad,\xFF", "\"bad,\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    TextBuffer out;
    appendCsvField(out, c.text);
    EXPECT_EQ(out.view(), c.field);
  }
}

TEST(TextBuffer, GrowsKeepingWhatItHolds) {
  TextBuffer buffer;
  std::string expected;
  for (int n = 0; n < 3000; ++n) {
    const std::string piece = std::to_string(n) + (n % 2 ? "," : "");
    buffer += piece;
    buffer.append(static_cast<size_t>(n % 5), '.');
    expected += piece + std::string(static_cast<size_t>(n % 5), '.');
  }
  EXPECT_EQ(buffer.view(), expected);
  const TextBuffer copy = buffer;
  buffer.truncate(10);
  EXPECT_EQ(buffer.view(), expected.substr(0, 10));
  EXPECT_EQ(copy.view(), expected);
  buffer.clear();
  EXPECT_TRUE(buffer.empty());
}

TEST(AppendValidUtf8, ControlsKeptOrReplaced) {
  TextBuffer kept, replaced;
  appendValidUtf8(kept, "a\tb\x80", Controls::keep);
  appendValidUtf8(replaced, "a\tb\nc\x7f", Controls::replace);
  EXPECT_EQ(kept.view(), "a\tb\xEF\xBF\xBD");
  EXPECT_EQ(replaced.view(),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD"
            "c\xEF\xBF\xBD");
}

}  // namespace
}  // namespace durnix::formats

namespace durnix::formats {
namespace {

// Found by the fuzzer: an empty text without characters (a null pointer) was handed to
// memcpy. Appending it leaves the buffer as it was.
TEST(TextBuffer, AnEmptyTextWithoutCharactersAppendsNothing) {
  TextBuffer buffer;
  buffer.append(std::string_view());
  EXPECT_EQ(buffer.view(), "");
  buffer.append("cell");
  buffer.append(std::string_view(nullptr, 0));
  buffer += std::string_view();
  EXPECT_EQ(buffer.view(), "cell");
}

}  // namespace
}  // namespace durnix::formats
