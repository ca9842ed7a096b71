// Numbers of the input files: plain decimals and standard uncertainties in brackets.
#include "formats/number_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace durnix::formats {
namespace {

// Checks the reading of one number at two levels. parseMeasured turns text into an optional value
// with its uncertainty; it is tried on a table of accepted forms, against strtod on many texts,
// and on texts it must refuse. readParameter puts such a number into a CellRecord in single
// precision, or makes the record a read error with a message. The tests share no state: each
// builds its own texts and records.
TEST(ParseMeasured, DecimalsWithAndWithoutUncertainty) {
  // The bracket counts units of the last digit written, scaled by the exponent: "8.6(12)" has one
  // decimal, so 12 means 1.2, and "-1.5e2(3)" gives 3 * 0.1 * 100 = 30. The exponent may stand
  // before or after the bracket.
  struct Case {
    const char* text;
    double value;
    double su;  // -1: none
  } cases[] = {
      {"8.607(3)", 8.607, 0.003},
      {"90", 90, -1},
      {"90.000", 90, -1},
      {"1234(12)", 1234, 12},
      {"8.6(12)", 8.6, 1.2},
      {"-1.5e2(3)", -150, 30},
      {"1.5(3)e2", 150, 30},
      {"1.5E-2", 0.015, -1},
      {"+4", 4, -1},
      {".5", 0.5, -1},
      {"5.", 5, -1},
      {"-0.25", -0.25, -1},
      {"111.740(3)", 111.74, 0.003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<MeasuredNumber> number = parseMeasured(c.text);
    ASSERT_TRUE(number.has_value());
    EXPECT_DOUBLE_EQ(number->value, c.value);
    // A missing uncertainty shows as a negative number, since 0 could be a real one.
    if (c.su < 0) {
      EXPECT_LT(number->su, 0);
    } else {
      // EXPECT_NEAR takes an absolute tolerance, so it is scaled by the uncertainty to hold 0.003
      // and 30 equally tightly.
      EXPECT_NEAR(number->su, c.su, 1e-12 * c.su);
    }
  }
}

// The value is the double nearest the decimal, as the C library reads it, whether the digits
// and the power of ten are exact in double or not: random decimals of 1 to 20 digits with the
// point anywhere and exponents far beyond 10^22 either way, and the ends of the exact range.
TEST(ParseMeasured, TheNearestDoubleAsStrtodReadsIt) {
  std::mt19937 random(20240101);
  std::uniform_int_distribution<int> digitCount(1, 20), digit(0, 9), exponent(-40, 40);
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and rounds to the even one,
  // 9007199254740992. 1e22 is the last power of ten that a double holds exactly.
  std::vector<std::string> texts = {"9007199254740991",
                                    "9007199254740993",
                                    "1e22",
                                    "1e23",
                                    "1e-22",
                                    "1e-23",
                                    "-0",
                                    "-0.0",
                                    "0.000",
                                    "4.35e-22",
                                    "8.607e0",
                                    "1.7976931348623157e308",
                                    "562949953421311.9",
                                    "5629499534213119e-1"};
  for (int n = 0; n < 200000; ++n) {
    std::string text = n % 3 == 0 ? "-" : "";
    const int count = digitCount(random);
    // The point goes before digit number `point`, so 0 gives a text like ".52", and `point` equal
    // to `count` is never reached in the loop and leaves a whole number.
    const int point = std::uniform_int_distribution<int>(0, count)(random);
    for (int d = 0; d < count; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    if (n % 2 == 0) text += "e" + std::to_string(exponent(random));
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const std::optional<MeasuredNumber> number = parseMeasured(text);
    ASSERT_TRUE(number.has_value()) << text;
    const double expected = std::strtod(text.c_str(), nullptr);
    // Comparing the bytes tells -0.0 from 0.0, which == would take as equal.
    ASSERT_EQ(std::memcmp(&number->value, &expected, sizeof expected), 0)
        << text << ": " << number->value << " where strtod reads " << expected;
  }
}

TEST(ParseMeasured, RefusesWhatIsNoPlainDecimal) {
  // strtod itself would accept "inf", "nan", "0x10" and the leading blank of " 8", so refusing
  // them is a rule of parseMeasured's own.
  const char* const texts[] = {"",     "abc", "1O.5", "inf",   "-inf",      "nan",       "NaN",
                               "0x10", "1e",  "1e+",  "1(",    "1()",       "1(3",       "8.6(3)x",
                               " 8",   "8 ",  "--1",  "+-1",   "-+1",       "1e3(2)(1)", ".",
                               "-",    "(3)", "1,5",  "1.2.3", "1e99999999"};
  for (const char* text : texts) {
    EXPECT_FALSE(parseMeasured(text).has_value()) << '"' << text << '"';
  }
}

TEST(ReadParameter, StoresTheValueAsTheConsoleDoesThroughDouble) {
  // The console reads a number as a double and stores it in single precision.
  for (const char* text : {"14.224", "0.1", "103.9167", "5.196", "1e-3", "25.566"}) {
    SCOPED_TRACE(text);
    CellRecord record;
    ASSERT_TRUE(readParameter(record, 3, text));
    // Going through double rounds twice, which can differ in the last bit from reading the text
    // straight into a float, so the expected value takes the same two steps and is compared
    // exactly.
    EXPECT_EQ(record.input.cell.alpha, static_cast<float>(std::strtod(text, nullptr)));
    EXPECT_EQ(record.su[3], -1.0f);
    EXPECT_EQ(record.kind, RecordKind::cell);
  }
  // Index 0 is a. One parameter with an uncertainty is enough for hasSu, though the other five
  // were not read.
  CellRecord record;
  ASSERT_TRUE(readParameter(record, 0, "8.607(3)"));
  EXPECT_EQ(record.su[0], 0.003f);
  EXPECT_TRUE(record.hasSu());
}

TEST(ReadParameter, FailsTheRecordWithTheNameAndTheText) {
  // The index k runs from 0 to 5 for a, b, c, alpha, beta, gamma and names the parameter in the
  // message unless a label is given. 1e39 fits a double but exceeds the largest float, about
  // 3.4e38, hence "out of range". The text of 61 characters is cut and closed with three dots.
  struct Case {
    size_t k;
    std::string text;
    const char* label;
    const char* message;
  } cases[] = {
      {1, "1O.5", "", "b: \"1O.5\" is not a number"},
      {5, "", "", "gamma: \"\" is not a number"},
      {0, "1e39", "", "a: \"1e39\" is out of range"},
      {2, "1(1e50)", "", "c: \"1(1e50)\" is not a number"},
      {3, "ninety", "_cell_angle_alpha", "_cell_angle_alpha: \"ninety\" is not a number"},
      {0, std::string(60, '7') + "x", "",
       "a: \"7777777777777777777777777777777777777777...\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CellRecord record;
    EXPECT_FALSE(readParameter(record, c.k, c.text, c.label));
    EXPECT_EQ(record.kind, RecordKind::readError);
    EXPECT_EQ(record.message, c.message);
  }
}

}  // namespace
}  // namespace durnix::formats
