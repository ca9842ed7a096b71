// An obtuse angle of a cell from its metric is held twice: the arc tangent's (negative)
// angle, and again once 180 is added. Decisions at noise level follow these last bits.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/analysis.h"
#include "tables/test_data.h"

namespace durnix {
namespace {

// Rows of a transformation as whole numbers.
std::array<std::array<int, 3>, 3> wholeRows(const TransformMatrix& m) {
  std::array<std::array<int, 3>, 3> rows{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      rows[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)] =
          static_cast<int>(std::lround(m(i, j)));
    }
  }
  return rows;
}

TEST(StoredObtuseAngle, BodyCentredTetragonalCellKeepsItsSetting) {
  // The reduced cell has beta = gamma = 117.66 degrees; held once, the last bit of those
  // angles turns b' and c' round.
  const CellInput input{CellParameters{5.2527f, 5.2527f, 6.9163f, 90, 90, 90}, Centring::I,
                        TransformMatrix::identity()};
  const Analysis analysis = analyse(input, Settings{});
  ASSERT_EQ(analysis.cells.size(), 1u);
  ASSERT_FALSE(analysis.cells[0].results.empty());
  const ClassificationResult& first = analysis.cells[0].results[0];
  EXPECT_EQ(first.system, CrystalSystem::tetragonal);
  EXPECT_EQ(first.centring, Centring::I);
  const std::array<std::array<int, 3>, 3> expected = {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}};
  EXPECT_EQ(wholeRows(first.transform), expected);
}

TEST(StoredObtuseAngle, SubCellOfTestSet51DescendsToPrimitiveMonoclinic) {
  // Test set 51 through the sub-cell loop of limit 4, with the criteria of a test run: after
  // oA, the 53rd stored matrix of the loop gives mP 6.4335 2.941 6.790, beta 118.28 (held
  // once, the obtuse angles give mC there).
  const TestDataSet& record = testRecord(51);
  const CellInput input{cellFromText(record.cell), static_cast<Centring>(record.latticeIndex),
                        TransformMatrix::identity()};
  Settings settings;
  settings.axisCriterion = 2.0f;
  settings.experimentalError = 0.05f;
  settings.loop = CellLoop::sub;
  settings.determinantLimit = 4;
  const Analysis analysis = analyse(input, settings);
  ASSERT_GE(analysis.cells.size(), 53u);
  const CellAnalysis& cell = analysis.cells[52];
  EXPECT_EQ(cell.storedMatrix, 72 + 52);
  ASSERT_GE(cell.results.size(), 2u);
  EXPECT_EQ(cell.results[0].system, CrystalSystem::orthorhombic);
  const ClassificationResult& second = cell.results[1];
  EXPECT_EQ(second.system, CrystalSystem::monoclinic);
  EXPECT_EQ(second.centring, Centring::P);
  EXPECT_NEAR(second.cell.a, 6.4335, 0.0001);
  EXPECT_NEAR(second.cell.b, 2.941, 0.0001);
  EXPECT_NEAR(second.cell.c, 6.790, 0.0005);
  EXPECT_NEAR(second.cell.beta, 118.277, 0.001);
}

}  // namespace
}  // namespace durnix
