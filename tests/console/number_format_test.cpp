// Number formats: the plain form and pictures.
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "console/program_exit.h"

namespace durnix {
namespace {

// A number in plain form takes a sign column in front, blank or minus, and one blank behind, so 52
// becomes four characters. The zero before a decimal point is dropped, as in " .5 ", but a value
// of zero still shows its digit.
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

// A float widened back to double carries extra digits, so printing at double precision would show
// a long tail instead of .3333. The digits have to be chosen at single precision.
TEST(PlainForm, SinglePrecisionValuesShowNoBinaryNoise) {
  // 0.1 and 0.3333 are not exact in binary; the plain form shows the decimal that was stored.
  EXPECT_EQ(plainForm(static_cast<float>(0.1)), " .1 ");
  EXPECT_EQ(plainForm(static_cast<float>(0.3333)), " .3333 ");
  EXPECT_EQ(plainForm(static_cast<float>(119.99)), " 119.99 ");
}

// Only the shape and the value read back are checked here, so the exact number of mantissa digits
// is left open.
TEST(PlainForm, VeryLargeAndVerySmallMagnitudesUseAnExponent) {
  struct Case {
    double value;
  } cases[] = {{1e10}, {2.5e12}, {-3e20}, {1e-10}, {-4.5e-9}, {6.25e30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string text = plainForm(c.value);
    // The size check comes first and is fatal, because front() and back() on an empty string are
    // undefined.
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.front(), c.value < 0 ? '-' : ' ');
    EXPECT_EQ(text.back(), ' ');
    const size_t e = text.find('E');
    // Both assertions stop the test before text[e + 1] is read, which needs an E with a character
    // after it.
    ASSERT_NE(e, std::string::npos) << text;
    ASSERT_LT(e + 1, text.size());
    EXPECT_TRUE(text[e + 1] == '+' || text[e + 1] == '-') << text;
    // The text reads back as the single-precision value.
    const double back = std::strtod(text.c_str(), nullptr);
    // The tolerance is relative, since the values run from 1e-10 to 6e30. One part in a million
    // leaves room for a mantissa of about seven digits.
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
      {"#.##", 0.005, "0.01"},    // rounded on the decimal digits of the stored value
      {" #.##", 0.004, " 0.00"},    {"##.##", -1, "-1.00"},
      {"###.#", 0.5, "  0.5"},      {"###.#", -1, " -1.0"},
      {" ###.###", 10, "  10.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatPicture(c.picture, c.value), c.text)
        << '"' << c.picture << "\" with " << c.value;
  }
}

// A value that fits fills exactly the width of its picture, padded with blanks on the left, and
// its minus sign uses one of the # positions. Thus -12345 just fits "######". The nearest binary
// value to 2.675 lies slightly below it, so -2.68 comes out only if rounding works on the decimal
// digits.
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
      {"##.##", -2.675, "-2.68"},   // rounded away from zero on the stored decimals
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

// The field grows instead of cutting digits: a percent sign, then the plain form without its
// leading blank but with its trailing one. "## " with 100 therefore ends in two blanks, one from
// the plain form and one from the picture.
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
  // 10000000 has eight integer digits and the picture offers seven, so it is the smallest whole
  // number that overflows there.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.picture + "\" with " + std::to_string(c.value));
    const std::string plain = plainForm(c.value);
    const std::string prefix = c.picture[0] == ' ' ? " " : "";
    // The comparison serves as the start index: 1 skips the blank of a positive value, 0 keeps the
    // minus of a negative one.
    EXPECT_EQ(formatPicture(c.picture, c.value), prefix + "%" + plain.substr(plain[0] == ' '));
  }
  // The volume one below the limit still fits the field.
  EXPECT_EQ(formatPicture(" #######.#", 9999999), " 9999999.0");
}

// The largest finite float is about 3.4028e38, so 1e39 overflows although a double holds it.
// Infinity and NaN must throw too, and from both functions, rather than print as text or as a
// percent overflow.
TEST(NumberFormat, AValueBeyondTheSinglePrecisionRangeIsAnArithmeticFault) {
  struct Case {
    double value;
  } cases[] = {{1e39}, {-1e39}, {HUGE_VAL}, {std::nan("")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_THROW(plainForm(c.value), FatalError);
    EXPECT_THROW(formatPicture("###.##", c.value), FatalError);
  }
  // The largest single-precision values still print.
  EXPECT_EQ(plainForm(3.4e38).substr(0, 4), " 3.4");
  // Only the start is compared: the picture's literal blank, the percent sign and the mantissa,
  // which must be 3.4 directly followed by E.
  EXPECT_EQ(formatPicture(" #.##", 3.4e38).substr(0, 6), " %3.4E");
}

}  // namespace
}  // namespace durnix
