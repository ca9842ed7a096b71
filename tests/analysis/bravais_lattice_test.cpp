// Results that form no Bravais lattice: the check of a system and a centring, and their
// absence from the descent.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "analysis/analysis.h"
#include "support/values.h"

namespace durnix {
namespace {

using Vector = std::array<double, 3>;
using Rotation = std::array<std::array<int, 3>, 3>;

// The centring translations of a lattice in fractional coordinates, the origin included.
std::vector<Vector> translationsOf(Centring centring) {
  const double h = 0.5, t = 1.0 / 3, s = 2.0 / 3;
  switch (centring) {
    case Centring::P:
      return {{0, 0, 0}};
    case Centring::I:
      return {{0, 0, 0}, {h, h, h}};
    case Centring::R:
      return {{0, 0, 0}, {s, t, t}, {t, s, s}};
    case Centring::F:
      return {{0, 0, 0}, {0, h, h}, {h, 0, h}, {h, h, 0}};
    case Centring::A:
      return {{0, 0, 0}, {0, h, h}};
    case Centring::B:
      return {{0, 0, 0}, {h, 0, h}};
    case Centring::C:
      return {{0, 0, 0}, {h, h, 0}};
    case Centring::X:
      break;
  }
  return {};
}

// Generators of each system's point group acting on fractional coordinates of its
// conventional cell: monoclinic with b unique, hexagonal and trigonal axes with c unique.
std::vector<Rotation> generatorsOf(CrystalSystem system) {
  const Rotation twoFoldB = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  const Rotation twoFoldC = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  const Rotation fourFoldC = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const Rotation threeFoldC = {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
  const Rotation sixFoldC = {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const Rotation twoFoldAB = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};  // along a + b
  const Rotation threeFoldABC = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
  switch (system) {
    case CrystalSystem::triclinic:
      return {};
    case CrystalSystem::monoclinic:
      return {twoFoldB};
    case CrystalSystem::orthorhombic:
      return {twoFoldB, twoFoldC};
    case CrystalSystem::tetragonal:
      return {fourFoldC, twoFoldB};
    case CrystalSystem::trigonal:
      return {threeFoldC, twoFoldAB};
    case CrystalSystem::hexagonal:
      return {sixFoldC, twoFoldAB};
    case CrystalSystem::cubic:
      return {fourFoldC, threeFoldABC};
  }
  return {};
}

bool sameTranslation(const Vector& x, const Vector& y) {
  for (size_t i = 0; i < 3; ++i) {
    const double d = x[i] - y[i];
    if (std::fabs(d - std::round(d)) > 1e-9) return false;
  }
  return true;
}

// The centring is a lattice of the system when every generator maps every translation onto
// one of them (modulo whole lattice vectors). A triclinic lattice is always primitive.
bool centringKeptBySymmetry(CrystalSystem system, Centring centring) {
  const std::vector<Vector> translations = translationsOf(centring);
  if (system == CrystalSystem::triclinic) return translations.size() == 1;
  for (const Rotation& r : generatorsOf(system)) {
    for (const Vector& t : translations) {
      Vector image{};
      for (size_t i = 0; i < 3; ++i) {
        for (size_t j = 0; j < 3; ++j) image[i] += r[i][j] * t[j];
      }
      bool found = false;
      for (const Vector& u : translations) found = found || sameTranslation(image, u);
      if (!found) return false;
    }
  }
  // The hexagonal system's lattice is hP alone, and the trigonal system here is the
  // rhombohedral lattice: a primitive cell on hexagonal axes belongs to the hexagonal system.
  if (system == CrystalSystem::trigonal) return centring == Centring::R;
  return true;
}

TEST(BravaisLattice, IsACentringThatTheSystemsSymmetryKeeps) {
  for (int s = 0; s <= static_cast<int>(CrystalSystem::cubic); ++s) {
    for (int k = 1; k <= 7; ++k) {
      const auto system = static_cast<CrystalSystem>(s);
      const auto centring = static_cast<Centring>(k);
      SCOPED_TRACE(::testing::Message() << systemLetter(system) << centringLetter(centring));
      EXPECT_EQ(isBravaisLattice(system, centring), centringKeptBySymmetry(system, centring));
    }
    EXPECT_FALSE(isBravaisLattice(static_cast<CrystalSystem>(s), Centring::X));
  }
  // The fourteen lattices in their usual settings, and the combinations the issue of a
  // tetragonal A result showed.
  EXPECT_TRUE(isBravaisLattice(CrystalSystem::tetragonal, Centring::I));
  EXPECT_TRUE(isBravaisLattice(CrystalSystem::trigonal, Centring::R));
  EXPECT_FALSE(isBravaisLattice(CrystalSystem::tetragonal, Centring::A));
  EXPECT_FALSE(isBravaisLattice(CrystalSystem::hexagonal, Centring::B));
  EXPECT_FALSE(isBravaisLattice(CrystalSystem::hexagonal, Centring::I));
}

using test_support::cellOf;

// A cell whose axes gave tetragonal A at 0.973 degrees: the descent goes on to the
// orthorhombic C lattice (oA in this setting) at 0.743 degrees, as the field's libraries find.
TEST(BravaisLattice, AResultOfNoLatticeIsLeftOutAndTheNextFollows) {
  const CellInput input{cellOf(4.061, 4.04, 56.976, 90, 96.88, 90), Centring::P};
  struct Case {
    const char* name;
    bool firstOnly;
    float error;
    std::vector<std::array<int, 2>> results;  // system, centring
  } cases[] = {
      {"whole descent", false, 0.1f, {{2, 5}, {1, 7}, {1, 1}}},
      {"first result only", true, 0.1f, {{2, 5}}},
      // With an error above its fit, the result left out would have ended the descent.
      {"error of 1 degree", false, 1.0f, {{2, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    settings.firstResultOnly = c.firstOnly;
    settings.experimentalError = c.error;
    settings.recordSteps = true;
    const Analysis analysis = analyse(input, settings);
    ASSERT_EQ(analysis.cells.size(), 1u);
    const CellAnalysis& cell = analysis.cells[0];
    std::vector<std::array<int, 2>> seen;
    for (const ClassificationResult& r : cell.results) {
      seen.push_back({static_cast<int>(r.system), static_cast<int>(r.centring)});
    }
    EXPECT_EQ(seen, c.results);
    ASSERT_FALSE(cell.results.empty());
    EXPECT_NEAR(cell.results[0].figureOfMerit, 0.743, 1e-3);
    // The pass of five axes that gave tetragonal A is kept in debug mode without a result.
    ASSERT_GE(cell.passes.size(), 2u);
    EXPECT_EQ(cell.passes[0].axes.size(), 5u);
    EXPECT_EQ(cell.passes[0].result, -1);
    EXPECT_EQ(cell.passes[1].result, 0);
  }
}

}  // namespace
}  // namespace durnix
