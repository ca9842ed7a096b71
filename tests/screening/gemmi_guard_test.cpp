// The guards before gemmi's Hall-symbol and operator parsers: the tables' own symbols pass,
// texts that once made the parsers overflow or index past their tables (found by fuzzing
// the PDB reader and a whole batch run) do not reach them.
#include "screening/gemmi_guard.h"

#include <gtest/gtest.h>

#include <gemmi/symmetry.hpp>
#include <string>

namespace durnix::screening {
namespace {

TEST(GemmiGuard, OnlyTheTablesHallSymbols) {
  struct Case {
    const char* text;
    int number;  // 0: not a symbol of the tables
  } cases[] = {
      {"-P 2ybc", 14}, {"  -p   2YBC ", 14}, {"F 4 2 3", 209},
      {"-Q 2ybc", 0},  {"P 2 (", 0},         {"P 61 2 (0 0 99999999999999)", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const gemmi::SpaceGroup* group = tableGroupOfHall(c.text);
    EXPECT_EQ(group == nullptr ? 0 : group->number, c.number);
  }
}

TEST(GemmiGuard, OperatorsWithHugeNumbersOrForeignCharactersAreRefused) {
  struct Case {
    const char* text;
    bool plausible;
  } cases[] = {
      {"x,y,z", true},
      {"-x+1/2, y+1/2, -z", true},
      {"X+0.5,Y,Z", true},
      {"x+99999999999/2,y,z", false},
      {"2147483648*x,y,z", false},
      {"x,y,z;rm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plausibleTriplet(c.text), c.plausible);
  }
}

}  // namespace
}  // namespace durnix::screening
