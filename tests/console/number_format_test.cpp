// Number formats: the plain form and pictures.
#include "console/number_format.h"

#include <gtest/gtest.h>

namespace durnix {
namespace {

TEST(PlainForm, ExamplesOfTheScreenRules) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{52, " 52 "}, {0.5, " .5 "}, {-2, "-2 "}, {0, " 0 "}};
  for (const Case& c : cases) EXPECT_EQ(plainForm(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace durnix
