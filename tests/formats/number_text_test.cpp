// Numbers of the input files: plain decimals and standard uncertainties in brackets.
#include "formats/number_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace durnix::formats {
namespace {

TEST(ParseMeasured, DecimalsWithAndWithoutUncertainty) {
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
    if (c.su < 0) {
      EXPECT_LT(number->su, 0);
    } else {
      EXPECT_NEAR(number->su, c.su, 1e-12 * c.su);
    }
  }
}

TEST(ParseMeasured, RefusesWhatIsNoPlainDecimal) {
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
    EXPECT_EQ(record.input.cell.alpha, static_cast<float>(std::strtod(text, nullptr)));
    EXPECT_EQ(record.su[3], -1.0f);
    EXPECT_EQ(record.kind, RecordKind::cell);
  }
  CellRecord record;
  ASSERT_TRUE(readParameter(record, 0, "8.607(3)"));
  EXPECT_EQ(record.su[0], 0.003f);
  EXPECT_TRUE(record.hasSu());
}

TEST(ReadParameter, FailsTheRecordWithTheNameAndTheText) {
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
