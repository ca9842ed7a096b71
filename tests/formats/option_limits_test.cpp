// The limits of the settings and their messages, which the batch program's options, the web
// page's fields and the Python arguments share.
#include "formats/option_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace durnix::formats {
namespace {

// Checks three functions that turn the text of a setting into a value: optionValue for one number
// against an OptionLimit, userMatrixValue for a matrix and assumedUncertainties for six numbers.
// Each returns its value together with a problem text, which is empty when the input is right, so
// a caller looks at the problem before using the value. The messages are compared in full, because
// their wording is part of what is tested. withinLimit is also called directly, for numbers that
// are already parsed.
TEST(OptionValue, EndsOfEachRangeAndTheMessagesBeyondThem) {
  // The form is judged before the range: "2.5" for the determinant is "not a whole number",
  // although it lies between 2 and 4, while "3.0" counts as whole. "1e400" is out of range for a
  // plain number but not whole for a whole-number limit. Texts of the wrong form are quoted in the
  // message, numbers out of range are not.
  struct Case {
    const OptionLimit* limit;
    const char* text;
    const char* problem;  // empty: the value is right
    double value;
  } cases[] = {
      {&kCriterionLimit, "0.01", "", 0.01},
      {&kCriterionLimit, "5", "", 5},
      {&kCriterionLimit, "0.00999", "0.00999 is out of range (0.01 to 5 degrees)", 0},
      {&kCriterionLimit, "5.0001", "5.0001 is out of range (0.01 to 5 degrees)", 0},
      {&kCriterionLimit, "-1", "-1 is out of range (0.01 to 5 degrees)", 0},
      {&kCriterionLimit, "one", "\"one\" is not a number of degrees", 0},
      // An uncertainty in brackets, blanks, nan: no plain number.
      {&kCriterionLimit, "1.0(2)", "\"1.0(2)\" is not a number of degrees", 0},
      {&kCriterionLimit, " 1", "\" 1\" is not a number of degrees", 0},
      {&kErrorLimit, "nan", "\"nan\" is not a number of degrees", 0},
      {&kErrorLimit, "0", "", 0},
      {&kErrorLimit, "1", "", 1},
      {&kErrorLimit, "1.5", "1.5 is out of range (0 or more, at most 1 degree)", 0},
      {&kErrorLimit, "-0.1", "-0.1 is out of range (0 or more, at most 1 degree)", 0},
      {&kSuFloorLimit, "2", "2 is out of range (0 or more, at most 1 degree)", 0},
      {&kSuKLimit, "100", "", 100},
      {&kSuKLimit, "100.5", "100.5 is out of range (0 to 100)", 0},
      {&kSuKLimit, "k", "\"k\" is not a number", 0},
      {&kSuKLimit, "1e400", "1e400 is out of range (0 to 100)", 0},
      {&kDeterminantLimit, "2", "", 2},
      {&kDeterminantLimit, "4", "", 4},
      {&kDeterminantLimit, "5", "5 is out of range (2, 3 or 4)", 0},
      {&kDeterminantLimit, "1", "1 is out of range (2, 3 or 4)", 0},
      {&kDeterminantLimit, "2.5", "\"2.5\" is not a whole number", 0},
      {&kDeterminantLimit, "1e400", "\"1e400\" is not a whole number", 0},
      {&kStabilitySamplesLimit, "100000", "", 100000},
      {&kStabilitySamplesLimit, "3.0", "", 3},
      {&kStabilitySamplesLimit, "-1", "-1 is out of range (0 to 100000)", 0},
      {&kThreadsLimit, "0", "0 is out of range (1 to 4096)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const OptionValue value = optionValue(*c.limit, c.text);
    EXPECT_EQ(value.problem, c.problem);
    // The value means something only without a problem; the 0 in the failing rows is a filler that
    // is not compared.
    if (value.problem.empty()) {
      EXPECT_EQ(value.value, c.value);
    }
  }
}

// Comparisons with nan are false, so a test for "below low or above high" would let it pass. Both
// ends belong to the range, and the next double above the high end is already outside.
TEST(OptionValue, NanLiesWithinNoLimit) {
  for (const OptionLimit* limit : {&kCriterionLimit, &kErrorLimit, &kSuKLimit, &kThreadsLimit}) {
    EXPECT_FALSE(withinLimit(*limit, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(withinLimit(*limit, limit->low));
    EXPECT_TRUE(withinLimit(*limit, limit->high));
    EXPECT_FALSE(withinLimit(*limit, std::nextafter(limit->high, 1e9)));
  }
}

TEST(UserMatrixValue, NineNumbersOfASingleMatrixOrTheReason) {
  // Blanks after the commas are allowed, and the determinant need not be 1: the second matrix has
  // 0.25 + 0.25 = 0.5. The third number from the end of the table's logic is size: 0.09 * 0.1 *
  // 0.1 = 0.0009 falls below 0.001 and counts as singular, just as two equal rows do with
  // determinant 0.
  struct Case {
    const char* text;
    const char* problem;
  } cases[] = {
      {"0,1,0, 1,0,0, 0,0,-1", ""},
      {"0.5,0.5,0,-0.5,0.5,0,0,0,1", ""},
      {"1,0,0,0,1,0,0,0", "\"1,0,0,0,1,0,0,0\" is not nine numbers m11,m12,...,m33"},
      {"1,0,0,0,1,0,0,0,1,0", "\"1,0,0,0,1,0,0,0,1,0\" is not nine numbers m11,m12,...,m33"},
      {"1,0,0,0,x,0,0,0,1", "\"1,0,0,0,x,0,0,0,1\" is not nine numbers m11,m12,...,m33"},
      {"1,0,0,0,1e39,0,0,0,1",
       "\"1,0,0,0,1e39,0,0,0,1\" has an element beyond the single-precision range"},
      {"1,0,0,1,0,0,0,0,1", "\"1,0,0,1,0,0,0,0,1\" is singular (determinant below 0.001)"},
      {"0.09,0,0,0,0.1,0,0,0,0.1",
       "\"0.09,0,0,0,0.1,0,0,0,0.1\" is singular (determinant below 0.001)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(userMatrixValue(c.text).problem, c.problem);
  }
  // Elements are addressed from 1, row first, so the ninth number is m(3, 3). Swapping two axes
  // alone would give determinant -1; the -1 in the last place brings it back to 1.
  const TransformMatrix m = userMatrixValue("0,1,0, 1,0,0, 0,0,-1").matrix;
  EXPECT_EQ(m(1, 2), 1.0f);
  EXPECT_EQ(m(2, 1), 1.0f);
  EXPECT_EQ(m(3, 3), -1.0f);
  EXPECT_EQ(m(1, 1), 0.0f);
  EXPECT_DOUBLE_EQ(m.determinant(), 1.0);
}

TEST(AssumedUncertainties, SixOfZeroOrMore) {
  const UncertaintiesValue given = assumedUncertainties("0.001, 0.002,0.003,0.01,0,0.02");
  EXPECT_EQ(given.problem, "");
  // Index 1 is b, whose text has a blank before it. The comparison is exact, against the double
  // 0.002.
  EXPECT_EQ(given.su[1], 0.002);
  EXPECT_EQ(given.su[4], 0.0);
  // Five numbers, a negative one, letters and an empty text all get the same message, which
  // repeats the whole text in quotes.
  for (const char* text :
       {"0.001,0.002,0.003,0.01,0.01", "0.001,0.002,0.003,0.01,-0.01,0.02", "a,b,c,d,e,f", ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(assumedUncertainties(text).problem,
              "\"" + std::string(text) +
                  "\" is not six uncertainties a,b,c,alpha,beta,gamma (0 or more)");
  }
}

}  // namespace
}  // namespace durnix::formats
