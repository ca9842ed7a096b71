// How close the first result's decisions are: the margins in sigma, their flags, and the
// fractions of perturbed copies that keep the lattice, the verdict and the setting.
#include <gtest/gtest.h>

#include "screening_support.h"

namespace durnix::screening {
namespace {

using testing::kNone;
using testing::screenCell;

// Looks for an exact match anywhere in the list, so other flags may stand beside it. The margin
// tests use this, while MeasuredCells compares the whole list.
bool hasFlag(const Stability& s, const std::string& flag) {
  return std::find(s.flags.begin(), s.flags.end(), flag) != s.flags.end();
}

TEST(Stability, MeasuredCells) {
  struct Case {
    const char* name;
    CellParameters cell;
    std::array<float, 6> su;
    Centring centring;
    // Both bounds are inclusive: 1 and 1 demand that every copy agrees, while a range leaves room
    // for the scatter of the draws.
    double lowLattice, highLattice;  // bounds of the fraction of copies with the same lattice
    double lowSetting, highSetting;  // ... with an equivalent setting
    // Compared as a whole and in order, so an empty list demands that no flag is raised.
    std::vector<std::string> flags;
  };
  const Case cases[] = {
      // The oC axes sit at 1.000 degree, on the criterion: about half the copies flip.
      {"mC with beta 91.0",
       {10, 12, 8, 90, 91.0f, 90},
       {0.002f, 0.002f, 0.002f, 0.02f, 0.02f, 0.02f},
       Centring::C,
       0.35,
       0.75,
       0.35,
       0.75,
       {"unstable_bravais"}},
      // a and b 0.001 apart at 0.002: the reduction may take either as a.
      {"triclinic 6.000, 6.001",
       {6.000f, 6.001f, 8.000f, 75.3f, 97.6f, 104.2f},
       {0.002f, 0.002f, 0.002f, 0.01f, 0.01f, 0.01f},
       Centring::P,
       1,
       1,
       0.2,
       0.9,
       {"unstable_setting"}},
      {"mP 10, 7, 12, beta 100",
       {10, 7, 12, 90, 100, 90},
       {0.001f, 0.001f, 0.001f, 0.01f, 0.01f, 0.01f},
       Centring::P,
       1,
       1,
       1,
       1,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreeningSettings settings;
    // With 200 copies a fraction near one half has a standard error of about sqrt(0.25 / 200) =
    // 0.035, so the bounds 0.35 and 0.75 lie several errors away from it.
    settings.stabilitySamples = 200;
    const testing::Screened s = screenCell(c.cell, c.su, c.centring, std::nullopt, settings);
    // Stability is optional. The ASSERT ends the test here, before the next line would dereference
    // an empty value.
    ASSERT_TRUE(s.cell().stability);
    const Stability& stability = *s.cell().stability;
    EXPECT_EQ(stability.flags, c.flags);
    ASSERT_TRUE(stability.samples);
    EXPECT_EQ(stability.samples->n, 200);
    EXPECT_GE(stability.samples->sameLattice, c.lowLattice);
    EXPECT_LE(stability.samples->sameLattice, c.highLattice);
    EXPECT_GE(stability.samples->sameSetting, c.lowSetting);
    EXPECT_LE(stability.samples->sameSetting, c.highSetting);
  }
}

TEST(Stability, Margins) {
  ScreeningSettings settings;
  // Zero copies leave the samples empty, yet the margins and flags are still set, since they come
  // from the cell and its uncertainties alone.
  settings.stabilitySamples = 0;
  {
    SCOPED_TRACE("the oC axes on the criterion");
    const testing::Screened s =
        screenCell({10, 12, 8, 90, 91.0f, 90}, {0.002f, 0.002f, 0.002f, 0.02f, 0.02f, 0.02f},
                   Centring::C, std::nullopt, settings);
    EXPECT_NEAR(*s.cell().stability->criterionMargin, 0.0, 1e-6);
    EXPECT_FALSE(s.cell().stability->samples);
  }
  {
    SCOPED_TRACE("triclinic 6.000, 6.001: B - A is 0.35 sigma");
    const testing::Screened s = screenCell({6.000f, 6.001f, 8.000f, 75.3f, 97.6f, 104.2f},
                                           {0.002f, 0.002f, 0.002f, 0.01f, 0.01f, 0.01f},
                                           Centring::P, std::nullopt, settings);
    // B - A = 6.001^2 - 6^2 = 0.012, and its sigma is sqrt(2) * 2 * 6 * 0.002 = 0.034, which gives
    // 0.354.
    EXPECT_NEAR(*s.cell().stability->reductionMargin, 0.35, 0.01);
    // A triclinic result uses no axis: no criterion or verdict to be close to.
    EXPECT_FALSE(s.cell().stability->criterionMargin);
    EXPECT_FALSE(s.cell().stability->verdictMargin);
  }
  {
    SCOPED_TRACE("beta 90.30(2): oP from the criterion, pseudo by 10 sigma");
    const testing::Screened s =
        screenCell({8.512f, 12.304f, 15.118f, 90, 90.30f, 90},
                   {kNone, kNone, kNone, kNone, 0.02f, kNone}, Centring::P, std::nullopt, settings);
    const Stability& stability = *s.cell().stability;
    // Only beta has an uncertainty, so one sigma is 0.02 degree: the deviation of 0.30 is 35 sigma
    // inside the criterion of 1.0.
    EXPECT_NEAR(*stability.criterionMargin, (1.0 - 0.3) / 0.02, 1e-3);
    // This margin is signed: -10 means the deviation lies beyond the limit of 0.1. Both margins
    // are far from zero, so no flag is expected.
    EXPECT_NEAR(*stability.verdictMargin, (0.1 - 0.3) / 0.02, 1e-3);
    EXPECT_TRUE(stability.flags.empty());
  }
  {
    SCOPED_TRACE("beta 90.12(2): the verdict 1 sigma from flipping");
    const testing::Screened s =
        screenCell({8.512f, 12.304f, 15.118f, 90, 90.12f, 90},
                   {kNone, kNone, kNone, kNone, 0.02f, kNone}, Centring::P, std::nullopt, settings);
    // (0.1 - 0.12) / 0.02 = -1.
    EXPECT_NEAR(*s.cell().stability->verdictMargin, -1.0, 1e-3);
    EXPECT_TRUE(hasFlag(*s.cell().stability, "unstable_verdict"));
  }
  {
    SCOPED_TRACE("an axis just outside the criterion: beta 91.04(2) in a C cell");
    const testing::Screened s =
        screenCell({10, 12, 8, 90, 91.04f, 90}, {kNone, kNone, kNone, kNone, 0.02f, kNone},
                   Centring::C, std::nullopt, settings);
    EXPECT_EQ(s.cell().results.front().lattice, "mC");
    // (1.04 - 1.0) / 0.02 = 2. The margin is positive outside the criterion as well as inside it,
    // so unlike the verdict margin its sign does not tell the side.
    EXPECT_NEAR(*s.cell().stability->criterionMargin, 2.0, 1e-3);
    EXPECT_TRUE(hasFlag(*s.cell().stability, "unstable_bravais"));
  }
}

TEST(Stability, SamplesAreReproducible) {
  ScreeningSettings settings;
  settings.stabilitySamples = 50;
  // Each call screens the cell afresh and returns the fractions by value, because the screening
  // they belong to ends with the call.
  auto fractions = [&] {
    const testing::Screened s =
        screenCell({10, 12, 8, 90, 91.0f, 90}, {0.002f, 0.002f, 0.002f, 0.02f, 0.02f, 0.02f},
                   Centring::C, std::nullopt, settings);
    return *s.cell().stability->samples;
  };
  const SampleFractions first = fractions(), second = fractions();
  // Exact equality holds only if both runs draw the same copies. About half the copies of this
  // cell flip, so other draws would probably change the fractions, whereas a stable cell would
  // give 1 each time.
  EXPECT_EQ(first.sameLattice, second.sameLattice);
  EXPECT_EQ(first.sameVerdict, second.sameVerdict);
  EXPECT_EQ(first.sameSetting, second.sameSetting);
}

}  // namespace
}  // namespace durnix::screening
