// The reported lattice against the metric lattice decided three ways, and the flag of each
// record, on small fixtures of published cells and of the cases of the screening study.
#include <gtest/gtest.h>

#include "screening_support.h"

namespace durnix::screening {
namespace {

using testing::hm;
using testing::kNone;
using testing::screenCell;

constexpr std::array<float, 6> kNoSu{kNone, kNone, kNone, kNone, kNone, kNone};

struct Case {
  const char* name;
  CellParameters cell;
  std::array<float, 6> su;
  Centring centring;
  std::optional<StatedGroup> stated;
  const char* reported;  // "" for null
  const char* criterion;
  const char* error;
  const char* su_;
  Flag flag;
};

std::string orEmpty(const std::optional<std::string>& text) { return text.value_or(""); }

void check(const Case& c, const ScreeningSettings& settings = {}) {
  SCOPED_TRACE(c.name);
  const testing::Screened s = screenCell(c.cell, c.su, c.centring, c.stated, settings);
  const Comparison& comparison = s.cell().comparison;
  EXPECT_EQ(orEmpty(comparison.reported), c.reported);
  EXPECT_EQ(orEmpty(comparison.criterion), c.criterion);
  EXPECT_EQ(orEmpty(comparison.error), c.error);
  EXPECT_EQ(orEmpty(comparison.su), c.su_);
  EXPECT_STREQ(flagName(comparison.flag), flagName(c.flag));
}

TEST(Comparison, EachFlag) {
  const Case cases[] = {
      // P2(1)/a, b unique, whose alpha and gamma its own s.u.s reject by 11 and 16 sigma.
      {"P21/a with alpha 90.033(3), gamma 90.048(3)",
       {10.951f, 9.340f, 7.112f, 90.033f, 104.28f, 90.048f},
       {0.002f, 0.002f, 0.002f, 0.003f, 0.01f, 0.003f},
       Centring::P,
       hm("P 1 21/a 1"),
       "mP",
       "mP",
       "mP",
       "aP",
       Flag::inconsistent},
      // I2/b11 (a unique) with alpha 90.26(16): orthorhombic I within its s.u.s.
      {"I2/b11 with alpha 90.26(16)",
       {7.893f, 9.216f, 13.452f, 90.26f, 90, 90},
       {0.002f, 0.002f, 0.003f, 0.16f, kNone, kNone},
       Centring::I,
       hm("I 2/b 1 1"),
       "mC",
       "oI",
       "mC",
       "oI",
       Flag::higher},
      // tI whose cF axes are at 0.034 degree, 9 sigma: cubic within the error only.
      {"tI near cF",
       {3.8500f, 3.8500f, 5.4480f, 90, 90, 90},
       {0.0002f, 0.0002f, 0.0003f, kNone, kNone, kNone},
       Centring::I,
       hm("I 41/a m d"),
       "tI",
       "cF",
       "cF",
       "tI",
       Flag::pseudoHigher},
      // beta 90.30(2): orthorhombic within the criterion only.
      {"mP with beta 90.30(2)",
       {8.512f, 12.304f, 15.118f, 90, 90.30f, 90},
       {kNone, kNone, kNone, kNone, 0.02f, kNone},
       Centring::P,
       hm("P 1 21/c 1"),
       "mP",
       "oP",
       "mP",
       "mP",
       Flag::pseudoHigher},
      // alpha-glycine, P2(1)/n (Acta Cryst. B 1980): monoclinic in every way.
      {"glycine P21/n",
       {5.1047f, 11.972f, 5.4631f, 90, 111.74f, 90},
       {0.0002f, 0.0005f, 0.0002f, kNone, 0.003f, kNone},
       Centring::P,
       hm("P 1 21/n 1"),
       "mP",
       "mP",
       "mP",
       "mP",
       Flag::consistent},
      // The same cell reported as P1, without s.u.s: the metric lattice within the error is
      // higher.
      {"glycine reported P1",
       {5.1047f, 11.972f, 5.4631f, 90, 111.74f, 90},
       kNoSu,
       Centring::P,
       hm("P 1"),
       "aP",
       "mP",
       "mP",
       "",
       Flag::higher},
      // Corundum on hexagonal axes.
      {"corundum R-3c",
       {4.7589f, 4.7589f, 12.991f, 90, 90, 120},
       kNoSu,
       Centring::R,
       hm("R -3 c"),
       "hR",
       "hR",
       "hR",
       "",
       Flag::consistent},
      // Rock salt.
      {"NaCl Fm-3m",
       {5.6402f, 5.6402f, 5.6402f, 90, 90, 90},
       kNoSu,
       Centring::F,
       hm("F m -3 m"),
       "cF",
       "cF",
       "cF",
       "",
       Flag::consistent},
      {"no group stated",
       {5.6402f, 5.6402f, 5.6402f, 90, 90, 90},
       kNoSu,
       Centring::F,
       std::nullopt,
       "",
       "cF",
       "cF",
       "",
       Flag::unknown},
      {"a group the tables do not know",
       {5.6402f, 5.6402f, 5.6402f, 90, 90, 90},
       kNoSu,
       Centring::F,
       hm("Q 4 3 2"),
       "",
       "cF",
       "cF",
       "",
       Flag::unknown},
  };
  for (const Case& c : cases) check(c);
}

// The constraints of each reported system on the cell as given, with and without s.u.s.
TEST(Comparison, InconsistentWithTheReportedSystem) {
  struct Constraint {
    const char* name;
    CellParameters cell;
    std::array<float, 6> su;
    Centring centring;
    const char* symbol;
    bool inconsistent;
  };
  const Constraint cases[] = {
      {"orthorhombic, gamma 0.05 off at 0.01",
       {5, 6, 7, 90, 90, 90.05f},
       {kNone, kNone, kNone, 0.01f, 0.01f, 0.01f},
       Centring::P,
       "P 21 21 21",
       true},
      {"orthorhombic, gamma 0.02 off at 0.01",
       {5, 6, 7, 90, 90, 90.02f},
       {kNone, kNone, kNone, 0.01f, 0.01f, 0.01f},
       Centring::P,
       "P 21 21 21",
       false},
      {"orthorhombic, gamma 0.008 off, fixed angles: within the floor",
       {5, 6, 7, 90, 90, 90.008f},
       {0.001f, 0.001f, 0.001f, kNone, kNone, kNone},
       Centring::P,
       "P 21 21 21",
       false},
      {"orthorhombic, no s.u.s, gamma 0.15 off",
       {5, 6, 7, 90, 90, 90.15f},
       kNoSu,
       Centring::P,
       "P 21 21 21",
       true},
      {"orthorhombic, no s.u.s, gamma 0.05 off",
       {5, 6, 7, 90, 90, 90.05f},
       kNoSu,
       Centring::P,
       "P 21 21 21",
       false},
      {"monoclinic c unique by the symbol, beta 90.2(1)",
       {5, 6, 7, 90, 90.2f, 100},
       {kNone, kNone, kNone, 0.1f, 0.1f, 0.1f},
       Centring::P,
       "P 1 1 21/b",
       false},
      {"monoclinic c unique by the symbol, alpha 90.5(1)",
       {5, 6, 7, 90.5f, 90, 100},
       {kNone, kNone, kNone, 0.1f, 0.1f, 0.1f},
       Centring::P,
       "P 1 1 21/b",
       true},
      {"monoclinic short symbol: the axis with two right angles",
       {5, 6, 7, 90, 90, 100},
       {kNone, kNone, kNone, 0.01f, 0.01f, 0.01f},
       Centring::P,
       "P 21/c",
       false},
      {"tetragonal, a and b 0.01 apart at 0.001",
       {5, 5.01f, 7, 90, 90, 90},
       {0.001f, 0.001f, 0.001f, kNone, kNone, kNone},
       Centring::P,
       "P 4/m m m",
       true},
      {"tetragonal, no s.u.s, a and b 0.005 apart",
       {5, 5.005f, 7, 90, 90, 90},
       kNoSu,
       Centring::P,
       "P 4/m m m",
       false},
      {"cubic, no s.u.s, c 0.02 off",
       {5.64f, 5.64f, 5.66f, 90, 90, 90},
       kNoSu,
       Centring::F,
       "F m -3 m",
       true},
      {"hexagonal, gamma 120.3", {4, 4, 6, 90, 90, 120.3f}, kNoSu, Centring::P, "P 63/m m c", true},
      {"hexagonal axes of a rhombohedral group",
       {4.7589f, 4.7589f, 12.991f, 90, 90, 120},
       kNoSu,
       Centring::R,
       "R -3 c",
       false},
      {"rhombohedral axes, alpha = beta = gamma",
       {5.1f, 5.1f, 5.1f, 55.3f, 55.3f, 55.3f},
       kNoSu,
       Centring::P,
       "R -3 c :R",
       false},
      {"rhombohedral axes, gamma 0.3 off",
       {5.1f, 5.1f, 5.1f, 55.3f, 55.3f, 55.6f},
       kNoSu,
       Centring::P,
       "R -3 c :R",
       true},
  };
  for (const Constraint& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::Screened s = screenCell(c.cell, c.su, c.centring, hm(c.symbol));
    ASSERT_TRUE(s.screening.reported && s.screening.reported->known) << c.symbol;
    EXPECT_EQ(s.cell().comparison.flag == Flag::inconsistent, c.inconsistent)
        << flagName(s.cell().comparison.flag);
  }
}

// The lattice within the s.u.s is decided on the whole descent, whatever the levels written.
TEST(Comparison, FirstResultOnlyStillDescends) {
  Settings first;
  first.firstResultOnly = true;
  const testing::Screened s = screenCell({8.512f, 12.304f, 15.118f, 90, 90.30f, 90},
                                         {kNone, kNone, kNone, kNone, 0.02f, kNone}, Centring::P,
                                         hm("P 1 21/c 1"), {}, first);
  EXPECT_EQ(s.analysis.cells.front().results.size(), 1u);
  EXPECT_EQ(s.cell().results.size(), 1u);
  EXPECT_EQ(orEmpty(s.cell().comparison.criterion), "oP");
  EXPECT_EQ(orEmpty(s.cell().comparison.error), "mP");
  EXPECT_EQ(orEmpty(s.cell().comparison.su), "mP");
  EXPECT_EQ(s.cell().comparison.flag, Flag::pseudoHigher);
}

// Lower k lets fewer axes in: with k = 1 and no floor the I2/b11 cell's 0.26 degree axis
// (1.6 sigma) no longer fits and the metric lattice falls back to the reported one.
TEST(Comparison, TheFactorDecidesWithinTheUncertainties) {
  ScreeningSettings strict;
  strict.suK = 1;
  strict.suFloor = 0;
  check({"I2/b11 at k = 1",
         {7.893f, 9.216f, 13.452f, 90.26f, 90, 90},
         {0.002f, 0.002f, 0.003f, 0.16f, kNone, kNone},
         Centring::I,
         hm("I 2/b 1 1"),
         "mC",
         "oI",
         "mC",
         "mC",
         Flag::pseudoHigher},
        strict);
}

// The lattices within the error and within the s.u.s are the first of the whole descent that
// fit: the descent the analysis runs with an experimental error of 0, which goes down to the
// triclinic result, screened as it is. The cells lie near lattices of every system, with
// s.u.s from far below their deviations (no axis fits) to far above (the first result fits).
TEST(Comparison, TheFirstFitsOfTheWholeDescent) {
  const std::array<std::array<float, 6>, 8> shapes{{{8, 8, 8, 90, 90, 90},
                                                    {7, 7, 7, 60, 60, 60},
                                                    {6, 6, 9, 90, 90, 90},
                                                    {6, 6, 9, 90, 90, 120},
                                                    {5, 7, 9, 90, 90, 90},
                                                    {5, 7, 9, 90, 104, 90},
                                                    {11.432f, 6.603f, 10.259f, 90, 111.88f, 90},
                                                    {4, 4.472f, 4.583f, 79.03f, 64.13f, 64.15f}}};
  const std::array<std::array<float, 6>, 3> uncertainties{
      {{0.0005f, 0.0005f, 0.0005f, 0.001f, 0.001f, 0.001f},
       {0.002f, 0.002f, 0.002f, 0.02f, 0.02f, 0.02f},
       {0.01f, 0.01f, 0.01f, 0.1f, 0.1f, 0.1f}}};
  std::mt19937 engine(15);
  std::uniform_real_distribution<float> noise(-0.08f, 0.08f);
  for (int n = 0; n < 240; ++n) {
    const std::array<float, 6>& shape = shapes[static_cast<size_t>(n) % shapes.size()];
    constexpr float CellParameters::*kMembers[] = {&CellParameters::a,    &CellParameters::b,
                                                   &CellParameters::c,    &CellParameters::alpha,
                                                   &CellParameters::beta, &CellParameters::gamma};
    CellParameters cell{};
    for (size_t k = 0; k < 6; ++k) {
      cell.*kMembers[k] = shape[k] + (k < 3 ? noise(engine) / 4 : noise(engine));
    }
    const std::array<float, 6>& su = uncertainties[static_cast<size_t>(n / 8) % 3];
    for (const bool firstOnly : {false, true}) {
      SCOPED_TRACE("cell " + std::to_string(n) + (firstOnly ? ", first result only" : ""));
      Settings settings;
      settings.firstResultOnly = firstOnly;
      const testing::Screened s = screenCell(cell, su, Centring::P, std::nullopt, {}, settings);
      Settings whole;
      whole.experimentalError = 0;
      const testing::Screened all = screenCell(cell, su, Centring::P, std::nullopt, {}, whole);
      ASSERT_FALSE(all.analysis.cells.front().results.empty());
      std::optional<std::string> error, withinSu;
      const std::vector<ClassificationResult>& results = all.analysis.cells.front().results;
      for (size_t k = 0; k < results.size(); ++k) {
        if (!error && results[k].figureOfMerit <= settings.experimentalError) {
          error = all.cell().results[k].lattice;
        }
        if (!withinSu && all.cell().results[k].metricSu.value_or(false)) {
          withinSu = all.cell().results[k].lattice;
        }
      }
      EXPECT_EQ(orEmpty(s.cell().comparison.error), orEmpty(error));
      EXPECT_EQ(orEmpty(s.cell().comparison.su), orEmpty(withinSu));
    }
  }
}

}  // namespace
}  // namespace durnix::screening
