// Deviations of the two-fold axes in double precision and their uncertainties: the measured
// values, a fixed-seed Monte Carlo of the same cells, and the per-result fields.
#include "screening/deviation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "screening_support.h"
#include "tables/test_data.h"

namespace durnix::screening {
namespace {

using testing::kNone;
using testing::screenCell;

const AxisScreening& largestDelta(const ResultScreening& result) {
  return *std::max_element(
      result.axes.begin(), result.axes.end(),
      [](const AxisScreening& x, const AxisScreening& y) { return x.delta < y.delta; });
}

TEST(AxisUncertainty, MeasuredValues) {
  struct Case {
    const char* name;
    CellParameters cell;
    std::array<float, 6> su;
    const char* lattice;  // of the first result, whose fom-setting axis is checked
    double delta, sigma;
  };
  const Case cases[] = {
      // Only beta has an s.u.: the oP axis deviates by beta - 90.
      {"mP beta 90.30(2)",
       {8.512f, 12.304f, 15.118f, 90, 90.30f, 90},
       {kNone, kNone, kNone, kNone, 0.02f, kNone},
       "oP",
       0.300,
       0.0200},
      // A rhombohedral cell on rhombohedral axes with every s.u.
      {"aP near hR",
       {6.000f, 6.010f, 5.990f, 80.00f, 80.10f, 79.95f},
       {0.003f, 0.003f, 0.003f, 0.05f, 0.05f, 0.05f},
       "hR",
       0.2179,
       0.0431},
      // An exact orthorhombic cell: every axis has delta 0 and the s.u. of the angles.
      {"oP exact",
       {5, 6, 7, 90, 90, 90},
       {kNone, kNone, kNone, 0.03f, 0.03f, 0.03f},
       "oP",
       0,
       0.030},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::Screened s = screenCell(c.cell, c.su);
    ASSERT_FALSE(s.cell().results.empty());
    const ResultScreening& first = s.cell().results.front();
    EXPECT_EQ(first.lattice, c.lattice);
    const AxisScreening& axis = largestDelta(first);
    EXPECT_NEAR(axis.delta, c.delta, 1e-4);
    ASSERT_TRUE(axis.sigma);
    EXPECT_NEAR(*axis.sigma, c.sigma, 2e-4);
  }
}

TEST(AxisUncertainty, ExactAxesAllHaveTheAnglesUncertainty) {
  const testing::Screened s =
      screenCell({5, 6, 7, 90, 90, 90}, {kNone, kNone, kNone, 0.03f, 0.03f, 0.03f});
  ASSERT_EQ(s.cell().axes.size(), 3u);
  for (const AxisScreening& axis : s.cell().axes) {
    EXPECT_EQ(axis.delta, 0);
    EXPECT_NEAR(*axis.sigma, 0.030, 1e-6);
    EXPECT_EQ(*axis.z, 0);
  }
}

// The propagated sigma against the standard deviation of delta over 40,000 cells drawn within
// the s.u.s, for axes well outside their sigma; rows in the input basis.
TEST(AxisUncertainty, AgreesWithMonteCarlo) {
  struct Case {
    const char* name;
    Cell cell;
    Uncertainties su;
    Vec3 u, h;
  };
  const Case cases[] = {
      {"mP oP axis",
       {8.512, 12.304, 15.118, 90, 90.30, 90},
       {0, 0, 0, 0, 0.02, 0},
       {1, 0, 0},
       {1, 0, 0}},
      {"aP hR axis",
       {6.000, 6.010, 5.990, 80.00, 80.10, 79.95},
       {0.003, 0.003, 0.003, 0.05, 0.05, 0.05},
       {0, -1, 1},
       {0, -1, 1}},
      {"two angles off",
       {7.2, 9.1, 11.4, 90.0, 90.5, 90.2},
       {0.002, 0.002, 0.002, 0.05, 0.05, 0.05},
       {1, 0, 0},
       {1, 0, 0}},
      {"hexagonal metric, lengths only",
       {5.0, 5.02, 8.0, 90, 90, 120},
       {0.002, 0.002, 0.004, 0, 0, 0},
       {2, 1, 0},
       {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AxisDeviation d = axisDeviation(CellStencil(c.cell), c.u, c.h, c.su);
    EXPECT_NEAR(d.delta, testing::metricDeviation(c.cell, c.u, c.h), 1e-7);
    ASSERT_GT(d.delta, 3 * d.sigma);
    const testing::MonteCarlo mc = testing::monteCarlo(c.cell, c.su, c.u, c.h, 40000);
    EXPECT_NEAR(d.sigma / mc.sd, 1.0, 0.03) << "sigma " << d.sigma << " Monte Carlo " << mc.sd;
    EXPECT_NEAR(mc.mean, d.delta, 0.25 * d.sigma);
  }
}

// Where delta is zero, sigma is the scale of the deviations the s.u.s allow: 3 sigma holds
// 99 % of the drawn cells (a two-dimensional normal deviation: 1 - exp(-9/2)).
TEST(AxisUncertainty, ExactAxisWithinThreeSigmaInNinetyNinePercent) {
  const Cell cell{5, 6, 7, 90, 90, 90};
  const Uncertainties su{0, 0, 0, 0.03, 0.03, 0.03};
  for (const Vec3& row : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) {
    const AxisDeviation d = axisDeviation(CellStencil(cell), row, row, su);
    EXPECT_NEAR(d.sigma, 0.030, 1e-6);
    const testing::MonteCarlo mc = testing::monteCarlo(cell, su, row, row, 40000, 3 * d.sigma);
    EXPECT_NEAR(mc.fractionWithin, 0.989, 0.004);
  }
}

TEST(AxisUncertainty, ParametersWithoutUncertaintyAreHeld) {
  // Only beta has an s.u.: the axis along b does not move, the one along a moves with beta.
  const Cell cell{8.512, 12.304, 15.118, 90, 90.30, 90};
  const Uncertainties su{0, 0, 0, 0, 0.02, 0};
  EXPECT_EQ(axisDeviation(CellStencil(cell), {0, 1, 0}, {0, 1, 0}, su).sigma, 0);
  EXPECT_EQ(axisDeviation(CellStencil(cell), {1, 0, 0}, {1, 0, 0}, {}).sigma, 0);
}

// The double-precision delta of every axis the search finds, moved back to the input axes,
// follows the core's single-precision deviation of the same axis in the reduced cell (whose
// floor is a few hundredths of a degree) for every built-in test set, centred ones included.
TEST(AxisUncertainty, DeltaFollowsTheCoresDeviationOnTheTestSets) {
  for (int n = 1; n <= kTestCount; ++n) {
    SCOPED_TRACE(testRecord(n).label);
    const CellParameters cell = cellFromText(testRecord(n).cell);
    const auto centring = static_cast<Centring>(testRecord(n).latticeIndex);
    const testing::Screened s =
        screenCell(cell, {kNone, kNone, kNone, kNone, kNone, kNone}, centring);
    const CellAnalysis& analysed = s.analysis.cells.front();
    ASSERT_EQ(s.cell().axes.size(), analysed.axes.size());
    for (size_t k = 0; k < analysed.axes.size(); ++k) {
      EXPECT_NEAR(s.cell().axes[k].delta, analysed.axes[k].deviation, 0.05) << "axis " << k;
      EXPECT_FALSE(s.cell().axes[k].sigma);
    }
  }
}

TEST(ResultScreening, MetricWithinUncertaintiesAndFigureOfMeritInSigma) {
  const CellParameters cell{8.512f, 12.304f, 15.118f, 90, 90.30f, 90};
  const std::array<float, 6> su{kNone, kNone, kNone, kNone, 0.02f, kNone};
  struct Case {
    const char* name;
    double k, floor;
    bool oPWithinSu;
  };
  const Case cases[] = {
      {"k 3: 0.300 is 15 sigma", 3, 0.01, false},
      {"k 16 takes it in", 16, 0.01, true},
      {"a floor of 0.35 degree takes it in", 3, 0.35, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreeningSettings settings;
    settings.suK = c.k;
    settings.suFloor = c.floor;
    const testing::Screened s = screenCell(cell, su, Centring::P, std::nullopt, settings);
    const ResultScreening& oP = s.cell().results.front();
    ASSERT_EQ(oP.lattice, "oP");
    EXPECT_NEAR(*oP.fomZ, 15.0, 1e-3);
    EXPECT_EQ(*oP.metricSu, c.oPWithinSu);
    // The descent ends in mP, whose one axis is exact.
    EXPECT_EQ(s.cell().results.back().lattice, "mP");
    EXPECT_EQ(*s.cell().results.back().metricSu, true);
    EXPECT_EQ(*s.cell().results.back().fomZ, 0);
  }
}

TEST(ResultScreening, WithoutUncertaintiesUnlessAssumed) {
  const CellParameters cell{8.512f, 12.304f, 15.118f, 90, 90.30f, 90};
  const std::array<float, 6> none{kNone, kNone, kNone, kNone, kNone, kNone};
  const testing::Screened bare = screenCell(cell, none);
  const ResultScreening& oP = bare.cell().results.front();
  EXPECT_FALSE(oP.fomZ);
  EXPECT_FALSE(oP.metricSu);
  EXPECT_NEAR(largestDelta(oP).delta, 0.300, 1e-6);
  EXPECT_FALSE(oP.axes.front().sigma);
  EXPECT_FALSE(bare.cell().stability);

  ScreeningSettings assumed;
  assumed.assumedSu = std::array<double, 6>{0, 0, 0, 0, 0.02, 0};
  const testing::Screened withSu = screenCell(cell, none, Centring::P, std::nullopt, assumed);
  EXPECT_NEAR(*withSu.cell().results.front().fomZ, 15.0, 1e-3);
  EXPECT_TRUE(withSu.cell().stability);
  // Assumed s.u.s are for records without any: a record's own s.u.s win.
  const testing::Screened own = screenCell(cell, {kNone, kNone, kNone, kNone, 0.1f, kNone},
                                           Centring::P, std::nullopt, assumed);
  EXPECT_NEAR(*own.cell().results.front().fomZ, 3.0, 1e-3);
}

TEST(ResultScreening, SettingFreeLattice) {
  struct Case {
    CrystalSystem system;
    Centring centring;
    const char* lattice;
  };
  const Case cases[] = {
      {CrystalSystem::triclinic, Centring::P, "aP"},
      {CrystalSystem::monoclinic, Centring::P, "mP"},
      {CrystalSystem::monoclinic, Centring::I, "mC"},
      {CrystalSystem::monoclinic, Centring::A, "mC"},
      {CrystalSystem::monoclinic, Centring::C, "mC"},
      {CrystalSystem::orthorhombic, Centring::A, "oC"},
      {CrystalSystem::orthorhombic, Centring::B, "oC"},
      {CrystalSystem::orthorhombic, Centring::C, "oC"},
      {CrystalSystem::orthorhombic, Centring::I, "oI"},
      {CrystalSystem::orthorhombic, Centring::F, "oF"},
      {CrystalSystem::tetragonal, Centring::P, "tP"},
      {CrystalSystem::tetragonal, Centring::C, "tP"},
      {CrystalSystem::tetragonal, Centring::I, "tI"},
      {CrystalSystem::tetragonal, Centring::F, "tI"},
      {CrystalSystem::trigonal, Centring::R, "hR"},
      {CrystalSystem::hexagonal, Centring::P, "hP"},
      {CrystalSystem::cubic, Centring::F, "cF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settingFreeLattice(c.system, c.centring), c.lattice);
  }
}

}  // namespace
}  // namespace durnix::screening
