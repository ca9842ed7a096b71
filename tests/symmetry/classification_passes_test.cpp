// The classification passes of one reduced cell: at most nine axes, even counts cut to odd
// ones, and the descent to lower symmetry while the figure of merit exceeds the error. What
// the console program shows of the passes and asks between them is tested with its screens
// (tests/driver/core_screens_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/descent.h"
#include "symmetry_fixture.h"

namespace durnix {
namespace {

using namespace symmetry_testing;

using Row = std::array<int, 3>;

// The direct rows of the axes of a pass, in their order.
std::vector<Row> rowsOf(const std::vector<TwoFoldAxis>& axes) {
  std::vector<Row> rows;
  for (const TwoFoldAxis& a : axes) {
    const AxisPair p = pairOf(a);
    rows.push_back({p.u, p.v, p.w});
  }
  return rows;
}

// The same without order and sense: the first non-zero index made positive.
std::set<Row> linesOf(const std::vector<TwoFoldAxis>& axes) {
  std::set<Row> lines;
  for (Row row : rowsOf(axes)) {
    const int first = row[0] != 0 ? row[0] : row[1] != 0 ? row[1] : row[2];
    if (first < 0) {
      for (int& index : row) index = -index;
    }
    lines.insert(row);
  }
  return lines;
}

// The lattice symbol of a result ("cP", "mC", ...).
std::string symbolOf(const ClassificationResult& r) {
  return std::string(systemLetter(r.system)) + std::string(centringLetter(r.centring));
}

class ClassificationPasses : public SymmetryTest {
 protected:
  // A cell with exactly `axes` two-fold axes within the criterion.
  void prepare(const CellParameters& cell, double criterion, double error, int count) {
    setCriteria(criterion, error);
    ASSERT_NO_FATAL_FAILURE(searchCell(cell, P));
    ASSERT_EQ(axes.count, count);
    ASSERT_EQ(axes.found, count);
    ASSERT_EQ(record.axesFound, count);
  }

  // The number of axes of each recorded pass.
  std::vector<size_t> passSizes() const {
    std::vector<size_t> sizes;
    for (const ClassificationPass& pass : record.passes) sizes.push_back(pass.axes.size());
    return sizes;
  }

  // The result index of each recorded pass (-1 for none).
  std::vector<int> passResults() const {
    std::vector<int> results;
    for (const ClassificationPass& pass : record.passes) results.push_back(pass.result);
    return results;
  }
};

// A cube stretched unequally along its edges and sheared a little: with a criterion of
// 25.645 degrees the search accepts its nine near-cubic axes (deviations up to 1.81) and
// three of the pairs near 26.57 degrees, twelve in all. The list is cut to the nine best
// before the first pass, so a single pass with nine axes gives the cubic result.
TEST_F(ClassificationPasses, TwelveAxesAreCutToTheNineBestBeforeTheFirstPass) {
  ASSERT_NO_FATAL_FAILURE(prepare(cellOf(10, 10.1, 10.3, 90.6, 91.2, 90.3), 25.645, 2, 12));
  descendRecorded();
  EXPECT_EQ(record.axes.size(), 12u) << "the search's own list is kept whole";
  ASSERT_EQ(passSizes(), std::vector<size_t>{9});
  EXPECT_EQ(passResults(), std::vector<int>{0});
  EXPECT_FALSE(record.passes[0].guard);
  for (const TwoFoldAxis& a : record.passes[0].axes) EXPECT_LT(a.deviation, 2.0f) << pairOf(a);
  EXPECT_EQ(axes.count, 9);
  ASSERT_EQ(record.results.size(), 1u);
  const ClassificationResult& cubic = record.results[0];
  EXPECT_EQ(symbolOf(cubic), "cP");
  EXPECT_EQ(cubic.verdict, Verdict::metric);
  EXPECT_NEAR(cubic.figureOfMerit, 1.81, 0.01);
  EXPECT_EQ(cubic.axes.size(), 9u);
}

// The cube of this test with a criterion of 0.52 degrees keeps eight axes: [0 0 1] (0.54)
// is out. The first pass drops [1 0 0], the largest deviation (0.51), and tries seven axes.
// No consistent set follows until two axes are left; from then on each pass drops one
// axis: two monoclinic results, pseudo-symmetric, then a triclinic metrical one.
TEST_F(ClassificationPasses, EightAxesAreCutToSevenAndTheDescentDropsOneAxisPerPass) {
  ASSERT_NO_FATAL_FAILURE(prepare(cellOf(10, 10.02, 10.05, 90.2, 90.5, 90.1), 0.52, 0.1, 8));
  descendRecorded();
  EXPECT_EQ(passSizes(), (std::vector<size_t>{7, 5, 3, 2, 1, 0}));
  EXPECT_EQ(passResults(), (std::vector<int>{-1, -1, -1, 0, 1, 2}));

  // First pass: seven axes, without [1 0 0].
  ASSERT_EQ(record.passes.size(), 6u);
  for (const Row& row : rowsOf(record.passes[0].axes)) {
    EXPECT_NE(row, (Row{1, 0, 0}));
    EXPECT_NE(row, (Row{0, 0, 1}));
  }
  EXPECT_EQ(rowsOf(record.passes[3].axes), (std::vector<Row>{{0, 1, 0}, {1, -1, 0}}));
  EXPECT_EQ(rowsOf(record.passes[4].axes), (std::vector<Row>{{0, 1, 0}}));

  // b' = [1 -1 0] with a' = [1 1 0] is C-centred; the single axis [0 1 0] gives mP; both
  // pseudo-symmetric. The last pass: no axes, triclinic, metrical.
  ASSERT_EQ(record.results.size(), 3u);
  EXPECT_EQ(symbolOf(record.results[0]), "mC");
  EXPECT_EQ(symbolOf(record.results[1]), "mP");
  EXPECT_EQ(symbolOf(record.results[2]), "aP");
  EXPECT_EQ(record.results[0].verdict, Verdict::pseudo);
  EXPECT_EQ(record.results[1].verdict, Verdict::pseudo);
  EXPECT_EQ(record.results[2].verdict, Verdict::metric);
  EXPECT_EQ(record.results[0].axes.size(), 2u);
  EXPECT_EQ(record.results[1].axes.size(), 1u);
  EXPECT_TRUE(record.results[2].axes.empty());
  EXPECT_EQ(record.results[2].figureOfMerit, 0.0f);
  EXPECT_EQ(axes.count, 0);
}

// A cube of edge 10 lengthened to 10.05 along c: the five tetragonal axes fit exactly, the
// four other face diagonals deviate by 0.29 degrees. With an error of 0.1 the cubic result is
// pseudo-symmetric; the descent goes on to the tetragonal result, which is metrical and ends
// it.
TEST_F(ClassificationPasses, PseudoSymmetricCubicResultDescendsToTheMetricalTetragonalOne) {
  ASSERT_NO_FATAL_FAILURE(prepare(cellOf(10, 10, 10.05, 90, 90, 90), 1, 0.1, 9));
  descendRecorded();
  // Second pass: the worst axis goes (9 to 8); the even count is cut to 7 by dropping the
  // axis left perpendicular to exactly one other, the partner of the one just dropped. Third
  // pass: one more axis goes (7 to 6, cut to 5): the tetragonal set.
  EXPECT_EQ(passSizes(), (std::vector<size_t>{9, 7, 5}));
  EXPECT_EQ(passResults(), (std::vector<int>{0, -1, 1}));
  const std::set<Row> tetragonal = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  ASSERT_EQ(record.passes.size(), 3u);
  std::set<Row> second = linesOf(record.passes[1].axes);
  for (const Row& row : tetragonal) EXPECT_EQ(second.erase(row), 1u);
  const std::set<Row> pairA = {{0, 1, 1}, {0, 1, -1}}, pairB = {{1, 0, 1}, {1, 0, -1}};
  EXPECT_TRUE(second == pairA || second == pairB) << "a perpendicular pair of diagonals remains";
  EXPECT_EQ(linesOf(record.passes[2].axes), tetragonal);

  ASSERT_EQ(record.results.size(), 2u);
  const ClassificationResult& cubic = record.results[0];
  EXPECT_EQ(symbolOf(cubic), "cP");
  EXPECT_EQ(cubic.verdict, Verdict::pseudo);
  EXPECT_NEAR(cubic.figureOfMerit, 0.29, 0.005);
  EXPECT_EQ(cubic.axes.size(), 9u);
  const ClassificationResult& tetra = record.results[1];
  EXPECT_EQ(symbolOf(tetra), "tP");
  EXPECT_EQ(tetra.system, CrystalSystem::tetragonal);
  EXPECT_EQ(tetra.verdict, Verdict::metric);
  EXPECT_EQ(linesOf(tetra.axes), tetragonal);
  EXPECT_NEAR(tetra.cell.c, 10.05, 1e-4);
  EXPECT_LE(tetra.figureOfMerit, lattice.error);
  // The axes and the conventional axes end as the last pass left them.
  EXPECT_EQ(axes.count, 5);
  EXPECT_EQ(conventional.matrix, tetra.axisMatrix);
}

// Every pass hands its axes over in order: with more than two, most perpendicular partners
// first and ties by increasing row length; with fewer, by increasing deviation. The first
// pass takes the best-fitting axes of the search, at most nine and an odd number above three;
// a result's figure of merit is the largest deviation of its pass.
TEST_F(ClassificationPasses, EachPassOrdersItsAxesAndTheFirstTakesTheBestOnes) {
  struct Case {
    const char* name;
    CellParameters cell;
    double criterion, error;
  } cases[] = {
      {"cube", cellOf(10, 10, 10, 90, 90, 90), 1, 0.1},
      {"hexagonal", cellOf(5, 5, 8, 90, 90, 120), 1, 0.1},
      {"tetragonal", cellOf(5, 5, 7, 90, 90, 90), 1, 0.1},
      {"cube lengthened along c", cellOf(10, 10, 10.05, 90, 90, 90), 1, 0.1},
      {"eight axes", cellOf(10, 10.02, 10.05, 90.2, 90.5, 90.1), 0.52, 0.1},
      {"twelve axes", cellOf(10, 10.1, 10.3, 90.6, 91.2, 90.3), 25.645, 2},
      {"pseudo-orthorhombic", cellOf(5, 6, 7, 90, 90, 90.3), 1, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setCriteria(c.criterion, c.error);
    ASSERT_NO_FATAL_FAILURE(searchCell(c.cell, P));
    descendRecorded();
    ASSERT_FALSE(record.passes.empty());

    std::vector<TwoFoldAxis> best = record.axes;
    std::stable_sort(best.begin(), best.end(), [](const TwoFoldAxis& x, const TwoFoldAxis& y) {
      return x.deviation < y.deviation;
    });
    size_t count = std::min<size_t>(best.size(), 9);
    while (count > 3 && count % 2 == 0) --count;
    std::vector<AxisPair> expected, first;
    for (size_t j = 0; j < count; ++j) expected.push_back(pairOf(best[j]));
    for (const TwoFoldAxis& a : record.passes[0].axes) first.push_back(pairOf(a));
    auto byRows = [](const AxisPair& x, const AxisPair& y) {
      return std::tie(x.u, x.v, x.w, x.h, x.k, x.l) < std::tie(y.u, y.v, y.w, y.h, y.k, y.l);
    };
    std::sort(expected.begin(), expected.end(), byRows);
    std::sort(first.begin(), first.end(), byRows);
    EXPECT_EQ(first, expected);

    for (size_t p = 0; p < record.passes.size(); ++p) {
      SCOPED_TRACE(::testing::Message() << "pass " << p);
      const std::vector<TwoFoldAxis>& used = record.passes[p].axes;
      for (size_t j = 1; j < used.size(); ++j) {
        const TwoFoldAxis &before = used[j - 1], &after = used[j];
        if (used.size() > 2) {
          EXPECT_GE(before.partners, after.partners)
              << pairOf(before) << " before " << pairOf(after);
          if (before.partners == after.partners) {
            EXPECT_LE(before.length, after.length) << pairOf(after);
          }
        } else {
          EXPECT_LE(before.deviation, after.deviation) << pairOf(after);
        }
      }
      const int r = record.passes[p].result;
      if (r < 0) continue;
      float largest = 0;
      for (const TwoFoldAxis& a : used) largest = std::max(largest, a.deviation);
      EXPECT_EQ(record.results[static_cast<size_t>(r)].figureOfMerit, largest);
    }
  }
}

// A metrical first result is the only one.
TEST_F(ClassificationPasses, MetricalFirstResultEndsThePasses) {
  ASSERT_NO_FATAL_FAILURE(prepare(cellOf(10, 10, 10, 90, 90, 90), 1, 0.1, 9));
  descendRecorded();
  EXPECT_EQ(passSizes(), std::vector<size_t>{9});
  ASSERT_EQ(record.results.size(), 1u);
  EXPECT_EQ(symbolOf(record.results[0]), "cP");
  EXPECT_EQ(axes.count, 9);
}

// Without recordSteps the descent keeps its results but not its passes, and gives the same
// results.
TEST_F(ClassificationPasses, PassesAreKeptOnlyWhenAsked) {
  ASSERT_NO_FATAL_FAILURE(prepare(cellOf(10, 10, 10.05, 90, 90, 90), 1, 0.1, 9));
  const AxisSet searched = axes;
  const ConventionalAxes conventionalBefore = conventional;
  const ReductionGuard guardBefore = guard;
  descendRecorded();
  const CellAnalysis recorded = record;

  axes = searched;
  conventional = conventionalBefore;
  guard = guardBefore;
  record = CellAnalysis{};
  Descent descent = descend(axes, lattice, conventional, guard, false, false);
  record.results = std::move(descent.results);
  EXPECT_TRUE(descent.passes.empty());
  ASSERT_EQ(record.results.size(), recorded.results.size());
  for (size_t k = 0; k < record.results.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "result " << k);
    EXPECT_EQ(symbolOf(record.results[k]), symbolOf(recorded.results[k]));
    EXPECT_EQ(record.results[k].figureOfMerit, recorded.results[k].figureOfMerit);
    EXPECT_EQ(record.results[k].transform, recorded.results[k].transform);
  }
}

}  // namespace
}  // namespace durnix
