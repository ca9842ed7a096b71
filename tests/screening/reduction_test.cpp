// The double-precision reduction (against spglib's Niggli reduction), its conditions, and the
// pre-reduction of cells put into far settings, with matrices relative to the input.
#include "screening/reduction.h"

#include <gtest/gtest.h>
#include <spglib.h>

#include <cstdio>
#include <random>

#include "screening_support.h"

namespace durnix::screening {
namespace {

using testing::kNone;

// A unimodular matrix of random shears whose largest entry is at least `least`.
Mat3 randomUnimodular(std::mt19937_64& engine, double least, double most) {
  for (;;) {
    Mat3 m = Mat3::identity();
    std::uniform_int_distribution<int> pick(0, 2), sign(0, 1);
    double largest = 0;
    for (int step = 0; step < 40 && largest < least; ++step) {
      const int i = pick(engine), j = (i + 1 + pick(engine) % 2) % 3;
      Mat3 shear = Mat3::identity();
      shear(i, j) = sign(engine) ? 1 : -1;
      m = multiply(shear, m);
      largest = 0;
      for (double v : m.e) largest = std::max(largest, std::fabs(v));
    }
    if (largest >= least && largest <= most) return m;
  }
}

Cell randomCell(std::mt19937_64& engine) {
  std::uniform_real_distribution<double> length(3, 20), angle(60, 120);
  for (;;) {
    const Cell c{length(engine), length(engine), length(engine),
                 angle(engine),  angle(engine),  angle(engine)};
    if (std::isfinite(volumeOf(c)) && volumeOf(c) > 0.3 * c[0] * c[1] * c[2]) return c;
  }
}

// spglib's Niggli reduction of a metric: the basis vectors as columns.
Cell spglibNiggli(const Mat3& g) {
  const Mat3 basis = basisOf(cellOf(g));
  double lattice[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) lattice[i][j] = basis(j, i);
  }
  EXPECT_EQ(spg_niggli_reduce(lattice, 1e-10), 1);
  Mat3 rows;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) rows(j, i) = lattice[i][j];
  }
  return cellOf(multiply(rows, transpose(rows)));
}

TEST(DoubleReduction, AgreesWithSpglib) {
  std::mt19937_64 engine(20261220);
  for (int n = 0; n < 300; ++n) {
    const Cell cell = randomCell(engine);
    const Mat3 g = transformMetric(randomUnimodular(engine, 2, 12), metricOf(cell));
    SCOPED_TRACE("cell " + std::to_string(n));
    const std::optional<Reduction> reduced = reduceMetric(g);
    ASSERT_TRUE(reduced);
    EXPECT_NEAR(determinant(reduced->transform), 1.0, 1e-12);
    // The transformation takes the metric given to the reduced one.
    const Mat3 again = transformMetric(reduced->transform, g);
    for (size_t k = 0; k < 9; ++k) EXPECT_NEAR(again.e[k], reduced->metric.e[k], 1e-9);
    const Cell ours = cellOf(reduced->metric), theirs = spglibNiggli(g);
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(ours[k], theirs[k], 1e-6) << "parameter " << k;
    // Every condition holds on the reduced cell.
    for (double slack : reductionSlacks(reduced->metric)) {
      if (!std::isnan(slack)) {
        EXPECT_GE(slack, -1e-9);
      }
    }
  }
}

TEST(DoubleReduction, RefusesCellsWithoutVolume) {
  Mat3 flat = metricOf({5, 5, 5, 90, 90, 90});
  flat(2, 2) = 0;
  EXPECT_FALSE(reduceMetric(flat));
  EXPECT_FALSE(reduceMetric(metricOf({5, 6, 7, 130, 130, 130})));
}

// The 14 lattices, each put into far settings (largest matrix entry 5 to 30), analysed with
// the pre-reduction: the lattice is found, and the matrices written are relative to the cell
// as given.
TEST(Prereduce, FarSettingsOfTheFourteenLattices) {
  struct Lattice {
    const char* lattice;
    Cell conventional;
    Centring centring;
  };
  const Lattice lattices[] = {
      {"aP", {6.1, 7.3, 8.9, 78.0, 84.0, 71.0}, Centring::P},
      {"mP", {6.1, 7.3, 8.9, 90, 104.0, 90}, Centring::P},
      {"mC", {12.2, 7.1, 9.3, 90, 105.3, 90}, Centring::C},
      {"oP", {5.1, 7.3, 9.6, 90, 90, 90}, Centring::P},
      {"oC", {5.1, 7.3, 9.6, 90, 90, 90}, Centring::C},
      {"oI", {5.1, 7.3, 9.6, 90, 90, 90}, Centring::I},
      {"oF", {5.1, 7.3, 9.6, 90, 90, 90}, Centring::F},
      {"tP", {5.6, 5.6, 4.7, 90, 90, 90}, Centring::P},
      {"tI", {5.6, 5.6, 9.7, 90, 90, 90}, Centring::I},
      {"hP", {4.9, 4.9, 5.4, 90, 90, 120}, Centring::P},
      {"hR", {4.76, 4.76, 12.99, 90, 90, 120}, Centring::R},
      {"cP", {4.1, 4.1, 4.1, 90, 90, 90}, Centring::P},
      {"cI", {4.1, 4.1, 4.1, 90, 90, 90}, Centring::I},
      {"cF", {5.64, 5.64, 5.64, 90, 90, 90}, Centring::F},
  };
  std::mt19937_64 engine(4711);
  ScreeningSettings prereduce;
  prereduce.prereduce = true;
  int wrongWithout = 0, total = 0;
  for (const Lattice& l : lattices) {
    const Mat3 primitive = fromCore(storedMatrix(8 + static_cast<int>(l.centring)));
    for (int n = 0; n < 20; ++n) {
      SCOPED_TRACE(std::string(l.lattice) + " setting " + std::to_string(n));
      // The far setting of the lattice's reduced cell (reduced by spglib).
      const Mat3 far = randomUnimodular(engine, 5, 30);
      const Cell reducedCell = spglibNiggli(transformMetric(primitive, metricOf(l.conventional)));
      const Cell c = cellOf(transformMetric(far, metricOf(reducedCell)));
      const CellParameters cell{static_cast<float>(c[0]), static_cast<float>(c[1]),
                                static_cast<float>(c[2]), static_cast<float>(c[3]),
                                static_cast<float>(c[4]), static_cast<float>(c[5])};
      const std::array<float, 6> noSu{kNone, kNone, kNone, kNone, kNone, kNone};
      const testing::Screened with =
          testing::screenCell(cell, noSu, Centring::P, std::nullopt, prereduce);
      const CellAnalysis& analysed = with.analysis.cells.front();
      ASSERT_FALSE(analysed.results.empty()) << stopReason(analysed.stop);
      EXPECT_EQ(with.cell().results.front().lattice, l.lattice);
      EXPECT_EQ(analysed.results.front().verdict, Verdict::metric);
      EXPECT_TRUE(with.cell().warnings.empty());
      // The cell as given, through the matrices written, gives the reduced and the
      // conventional cells written.
      const Cell input{decimalValue(cell.a),     decimalValue(cell.b),    decimalValue(cell.c),
                       decimalValue(cell.alpha), decimalValue(cell.beta), decimalValue(cell.gamma)};
      EXPECT_EQ(analysed.inputCell.a, cell.a);
      const Cell reduced =
          cellOf(transformMetric(fromCore(analysed.reductionMatrix), metricOf(input)));
      const Cell conventional =
          cellOf(transformMetric(fromCore(analysed.results.front().transform), metricOf(input)));
      const CellParameters& r = analysed.reducedCell;
      const CellParameters& v = analysed.results.front().cell;
      const float written[2][6] = {{r.a, r.b, r.c, r.alpha, r.beta, r.gamma},
                                   {v.a, v.b, v.c, v.alpha, v.beta, v.gamma}};
      for (size_t k = 0; k < 6; ++k) {
        EXPECT_NEAR(reduced[k], written[0][k], k < 3 ? 2e-3 : 0.02) << "reduced " << k;
        EXPECT_NEAR(conventional[k], written[1][k], k < 3 ? 2e-3 : 0.1) << "conventional " << k;
      }
      const Mat3 product = multiply(fromCore(analysed.results.front().transform),
                                    fromCore(analysed.results.front().inverse));
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(product(i, j), i == j ? 1 : 0, 1e-5);
      }
      const testing::Screened without = testing::screenCell(cell, noSu);
      const CellAnalysis& plain = without.analysis.cells.front();
      ++total;
      if (plain.results.empty() || without.cell().results.front().lattice != l.lattice) {
        ++wrongWithout;
      }
    }
  }
  std::printf("far settings: %d of %d cells without the lattice when not pre-reduced\n",
              wrongWithout, total);
}

// The warning: a cell whose reduction matrix, or its inverse, has an entry above 3.
TEST(Prereduce, FarSettingWarning) {
  struct Case {
    const char* name;
    Cell reduced;
    std::array<double, 9> setting;  // the input axes in terms of the reduced ones
    bool warned;
  };
  const Case cases[] = {
      {"oP, b + 7a", {5.1, 7.3, 9.6, 90, 90, 90}, {1, 0, 0, 7, 1, 0, 0, 0, 1}, true},
      {"oP, c + 4b", {5.1, 7.3, 9.6, 90, 90, 90}, {1, 0, 0, 0, 1, 0, 0, 4, 1}, true},
      {"oP, c + 3b", {5.1, 7.3, 9.6, 90, 90, 90}, {1, 0, 0, 0, 1, 0, 0, 3, 1}, false},
      {"aP, b - 2a, c + a + b",
       {6.1, 7.3, 8.9, 78.0, 84.0, 71.0},
       {1, 0, 0, -2, 1, 0, 1, 1, 1},
       false},
      {"oP as given", {5.1, 7.3, 9.6, 90, 90, 90}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, false},
  };
  const std::array<float, 6> noSu{kNone, kNone, kNone, kNone, kNone, kNone};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cell given = cellOf(transformMetric(Mat3{c.setting}, metricOf(c.reduced)));
    const CellParameters cell{static_cast<float>(given[0]), static_cast<float>(given[1]),
                              static_cast<float>(given[2]), static_cast<float>(given[3]),
                              static_cast<float>(given[4]), static_cast<float>(given[5])};
    const testing::Screened plain = testing::screenCell(cell, noSu);
    EXPECT_EQ(plain.cell().warnings.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(plain.cell().warnings.front(), "far_setting");
    }
    ScreeningSettings prereduce;
    prereduce.prereduce = true;
    EXPECT_TRUE(testing::screenCell(cell, noSu, Centring::P, std::nullopt, prereduce)
                    .cell()
                    .warnings.empty());
  }
}

}  // namespace
}  // namespace durnix::screening
