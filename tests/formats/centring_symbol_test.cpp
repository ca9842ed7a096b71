// The centring of a cell from lattice letters, space-group symbols and SHELX lattice types.
#include "formats/centring_symbol.h"

#include <gtest/gtest.h>

#include "formats/reader_support.h"

namespace durnix::formats {
namespace {

using test::cellOf;

// The whole text must be a single letter and is not trimmed: " C" and "CC" give nothing. X counts
// as a centring here, whereas a space-group symbol that starts with X has none.
TEST(CentringOfLetter, TheLatticeSymbolOfDataFilesAndTablesIsOneLetterInEitherCase) {
  struct Case {
    const char* symbol;
    std::optional<Centring> centring;
  } cases[] = {
      {"P", Centring::P},   {"i", Centring::I}, {"R", Centring::R},   {"f", Centring::F},
      {"A", Centring::A},   {"b", Centring::B}, {"C", Centring::C},   {"x", Centring::X},
      {"Q", std::nullopt},  {"", std::nullopt}, {"CC", std::nullopt}, {"C2/c", std::nullopt},
      {" C", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(centringOfLetter(c.symbol), c.centring);
  }
}

// Unlike centringOfLetter, this skips leading blanks and the minus sign of a Hall symbol, and then
// goes by the first letter in either case. A lone "-" or a symbol that starts with a digit has no
// letter to go by. None of these symbols is rhombohedral, so the cell does not affect the result.
TEST(CentringOfSpaceGroup, TheLatticeLetterOfHermannMauguinAndHallSymbols) {
  const CellParameters monoclinic = cellOf(11.4f, 6.6f, 10.3f, 90, 111.9f, 90);
  struct Case {
    const char* symbol;
    std::optional<Centring> centring;
  } cases[] = {
      {"P 1 21/c 1", Centring::P}, {"C 1 2/c 1", Centring::C}, {"  I 41/a", Centring::I},
      {"Fm-3m", Centring::F},      {"A m a 2", Centring::A},   {"B 1 1 2", Centring::B},
      {"-C 2yc", Centring::C},     {"-P 1", Centring::P},      {"p 21/c", Centring::P},
      {"X 1", std::nullopt},       {"Q 1", std::nullopt},      {"", std::nullopt},
      {"-", std::nullopt},         {"21/c", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(centringOfSpaceGroup(c.symbol, monoclinic), c.centring);
  }
}

// On hexagonal axes a rhombohedral lattice is centred and gives R; on its own axes the same
// lattice is primitive and gives P. The shape of the cell decides unless the symbol ends in :H or
// :R, which overrides it: "R -3 c :R" gives P even with the hexagonal cell. Blanks around the
// colon and lower case are accepted.
TEST(CentringOfSpaceGroup, RhombohedralLatticeByItsAxes) {
  const CellParameters hexagonal = cellOf(4.7589f, 4.7589f, 12.991f, 90, 90, 120);
  const CellParameters rhombohedral = cellOf(11.3f, 11.3f, 11.3f, 73, 73, 73);
  struct Case {
    const char* symbol;
    CellParameters cell;
    Centring centring;
  } cases[] = {
      {"R -3 c", hexagonal, Centring::R},       {"H 3", hexagonal, Centring::R},
      {"R 3", rhombohedral, Centring::P},       {"R -3 c :R", hexagonal, Centring::P},
      {"R -3 c :H", rhombohedral, Centring::R}, {"R 3 : r", hexagonal, Centring::P},
      {"-R 3 2\"c", hexagonal, Centring::R},    {"r 3 2", rhombohedral, Centring::P},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(centringOfSpaceGroup(c.symbol, c.cell), c.centring);
  }
}

// No cell is passed, so H is taken to mean hexagonal axes, which makes it R. Like centringOfLetter
// it accepts only a single letter, so "HH" gives nothing.
TEST(CentringOfLatticeSymbol, HIsTheRhombohedralLatticeOnHexagonalAxes) {
  EXPECT_EQ(centringOfLatticeSymbol("H"), Centring::R);
  EXPECT_EQ(centringOfLatticeSymbol("h"), Centring::R);
  EXPECT_EQ(centringOfLatticeSymbol("C"), Centring::C);
  EXPECT_EQ(centringOfLatticeSymbol("HH"), std::nullopt);
}

TEST(CentringOfSpaceGroup, SymbolsTheTablesDoNotKnowGiveTheirFirstLetterAndSaySo) {
  const CellParameters cell = cellOf(11.4f, 6.6f, 10.3f, 90, 111.9f, 90);
  struct Case {
    const char* symbol;
    std::optional<Centring> centring;
    bool unknown;
  } cases[] = {
      {"P 1 21/c 1", Centring::P, false}, {"P21/c", Centring::P, false},
      {"C 2/c", Centring::C, false},      {"-C 2yc", Centring::C, false},
      {"I 4 3 2 1 1", Centring::I, true}, {"C 1 2/q 1", Centring::C, true},
      {"Q 21/n", std::nullopt, false},    {"151", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    // Starts as the opposite of the expected value, so the test passes only if the function writes
    // the flag in both cases, false as well as true.
    bool unknown = !c.unknown;
    EXPECT_EQ(centringOfSpaceGroup(c.symbol, cell, &unknown), c.centring);
    EXPECT_EQ(unknown, c.unknown);
  }
}

// The whole text must be a number from 1 to 230: blanks around it are allowed, but "14a", 0 and
// 231 give nothing. The cell matters for a rhombohedral group such as 167, which is R or P by its
// axes. Groups 14 and 225 get their centring although the hexagonal cell does not fit them.
TEST(CentringOfSpaceGroupNumber, FromTheTablesWithTheAxesOfRhombohedralGroups) {
  const CellParameters hexagonal = cellOf(4.7589f, 4.7589f, 12.991f, 90, 90, 120);
  const CellParameters rhombohedral = cellOf(5.1f, 5.1f, 5.1f, 55.3f, 55.3f, 55.3f);
  struct Case {
    const char* number;
    CellParameters cell;
    std::optional<Centring> centring;
  } cases[] = {
      {"1", hexagonal, Centring::P},
      {"14", hexagonal, Centring::P},
      {"71", hexagonal, Centring::I},
      {"225", hexagonal, Centring::F},
      // The setting decides: C 1 2/c 1 or I 1 2/a 1; C m c m or A m m a.
      {"15", hexagonal, std::nullopt},
      {"38", hexagonal, std::nullopt},
      {"63", hexagonal, std::nullopt},
      {"69", hexagonal, Centring::F},
      {" 229 ", hexagonal, Centring::I},
      {"167", hexagonal, Centring::R},
      {"167", rhombohedral, Centring::P},
      {"0", hexagonal, std::nullopt},
      {"231", hexagonal, std::nullopt},
      {"14a", hexagonal, std::nullopt},
      {"", hexagonal, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(centringOfSpaceGroupNumber(c.number, c.cell), c.centring);
  }
}

// Only operators that leave x, y and z unrotated count. In the C case that is "x+1/2,y+1/2,z",
// while "-x+1/2,y+1/2,-z+1/2" is a rotation with a shift and says nothing about centring. F needs
// all three face translations. One text that is not an operator spoils the whole list, and an
// empty list gives nothing rather than P.
TEST(CentringOfOperators, ThePureTranslationsOfTheOperators) {
  struct Case {
    std::vector<std::string> operators;
    std::optional<Centring> centring;
  } cases[] = {
      {{"x,y,z", "-x,-y,-z"}, Centring::P},
      {{"x,y,z", "-x,y,-z+1/2", "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z+1/2"}, Centring::C},
      {{"x,y,z", "x,y+1/2,z+1/2"}, Centring::A},
      {{"x,y,z", "x+1/2,y+1/2,z+1/2"}, Centring::I},
      {{"x,y,z", "x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "x+1/2,y+1/2,z"}, Centring::F},
      {{"x,y,z", "x+2/3,y+1/3,z+1/3", "x+1/3,y+2/3,z+2/3"}, Centring::R},
      {{"x,y,z", "x+1/2,y,z"}, std::nullopt},  // no lattice centring
      {{"x,y,z", "not an operator"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operators.size());
    EXPECT_EQ(centringOfOperators(c.operators), c.centring);
  }
}

// In SHELX the sign tells whether the structure is centrosymmetric, which has no bearing on the
// lattice, so -4 is F just as 4 would be. The range applies after the sign is dropped, hence both
// 8 and -8 are refused.
TEST(CentringOfShelxLattice, TheTypeWithoutItsSign) {
  struct Case {
    int n;
    std::optional<Centring> centring;
  } cases[] = {
      {1, Centring::P},  {-1, Centring::P}, {2, Centring::I},   {3, Centring::R},
      {-4, Centring::F}, {5, Centring::A},  {6, Centring::B},   {-7, Centring::C},
      {0, std::nullopt}, {8, std::nullopt}, {-8, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(centringOfShelxLattice(c.n), c.centring);
  }
}

// Texts that once made gemmi's parsers overflow or index past their tables (found by fuzzing
// the PDB reader and a whole batch run) give no centring and reach no parser raw.
TEST(CentringSymbol, MalformedHallSymbolsAndOperatorsGiveNoCentring) {
  // 99999999999 does not fit a 32-bit int, whose largest value is 2147483647. The list of the next
  // check has the same form with an ordinary fraction and gives C, so it is the oversized number
  // that makes the difference.
  EXPECT_FALSE(centringOfOperators({"x,y,z", "x+99999999999/2,y+1/2,z"}));
  EXPECT_EQ(centringOfOperators({"x,y,z", "x+1/2,y+1/2,z"}), Centring::C);
  const CellParameters cell{5, 6, 7, 90, 90, 90};
  // The null pointer means that the caller does not want to know whether the symbol was
  // recognised. A well-formed Hall symbol still gives its centring this way.
  EXPECT_EQ(centringOfSpaceGroup("-C 2yc", cell, nullptr), Centring::C);
  EXPECT_FALSE(centringOfSpaceGroup("-Q 2 (0 0 99999999999999)", cell, nullptr));
}

}  // namespace
}  // namespace durnix::formats
