// The centring of a cell from lattice letters, space-group symbols and SHELX lattice types.
#include "formats/centring_symbol.h"

#include <gtest/gtest.h>

#include "formats/reader_support.h"

namespace durnix::formats {
namespace {

using test::cellOf;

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

}  // namespace
}  // namespace durnix::formats
