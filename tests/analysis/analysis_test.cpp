// The analysis core's public interface: the cell loops, the letters and names, whole analyses
// of known cells, the stops as values, the built-in test sets, and many analyses at once.
#include "analysis/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <latch>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "geometry/lattice_math.h"
#include "geometry/transform.h"
#include "support/values.h"
#include "symmetry/axis_search.h"
#include "symmetry/axis_values.h"
#include "tables/matrix_table.h"
#include "tables/test_data.h"

namespace durnix {
namespace {

using testing::Mat3;

// The degree-to-radian factor in double, kept apart from the single-precision kDegToRad that is
// itself under test, so expected values do not inherit that rounding.
constexpr double kRad = std::numbers::pi / 180;

using test_support::cellOf;

// The metric of a cell in double, from its parameters.
Mat3 exactMetricOf(const CellParameters& cell) {
  // Goes by way of basis vectors: the six parameters, angles in degrees, give a basis, and the
  // basis gives the metric. The analysis's own volume and cosine code is not called, which keeps
  // the expected values independent of it.
  return testing::metricOfBasis(
      testing::basisFromCell(cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma));
}

double volumeOf(const CellParameters& cell) {
  // The determinant of the metric is the volume squared: edges of 10 at right angles give 1e6,
  // hence 1000. The root loses the sign and is NaN for a negative determinant, so this suits real
  // cells with positive edges, not the impossible ones tested below.
  return std::sqrt(testing::determinant(exactMetricOf(cell)));
}

// ---------------------------------------------------------------------------------------
// Cell loops

// Z^3 has 7 sublattices of index 2, 13 of index 3 and 35 of index 4: a loop up to limit n
// holds 1, 8, 21 or 56 stored matrices, super-cells from 16 and sub-cells from 72.
TEST(StoredMatrixRange, EachLoopHoldsTheMatricesUpToItsLimit) {
  // Both ends of a range are inclusive: 16 to 23 is 8 matrices (1 + 7), 16 to 36 is 21 (1 + 7 +
  // 13). The sub-cell block has the same layout shifted by 56, so 72 to 79 is again 8.
  struct Case {
    CellLoop loop;
    int limit;
    StoredMatrixRange range;
  } cases[] = {
      {CellLoop::super, 1, {16, 16}},
      {CellLoop::super, 2, {16, 23}},
      {CellLoop::super, 3, {16, 36}},
      {CellLoop::super, 4, {16, 71}},
      {CellLoop::sub, 1, {72, 72}},
      {CellLoop::sub, 2, {72, 79}},
      {CellLoop::sub, 3, {72, 92}},
      {CellLoop::sub, 4, {72, 127}},
      // No loop, or a limit outside 1..4: the identity alone.
      {CellLoop::none, 1, {16, 16}},
      {CellLoop::none, 4, {16, 16}},
      {CellLoop::super, 0, {16, 16}},
      {CellLoop::super, 5, {16, 16}},
      {CellLoop::sub, -1, {16, 16}},
      {CellLoop::sub, 5, {16, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "loop " << static_cast<int>(c.loop) << ", limit " << c.limit);
    const StoredMatrixRange range = storedMatrixRange(c.loop, c.limit);
    EXPECT_EQ(range.first, c.range.first);
    EXPECT_EQ(range.last, c.range.last);
  }
}

// The class of a stored matrix is its determinant (super-cells) or the inverse of it
// (sub-cells), read here off the matrix itself.
TEST(DeterminantClassOf, IsTheDeterminantOfTheStoredMatrix) {
  // Covers both blocks, 16 to 71 for the super-cells and 72 to 127 for the sub-cells, 112 matrices
  // in all.
  for (int n = 16; n <= 127; ++n) {
    SCOPED_TRACE(n);
    const double det = testing::determinant(testing::toMat3(storedMatrix(n)));
    // A sub-cell matrix has a fractional determinant, so its inverse is the class: 0.25 gives 4.
    // The entries are rounded decimals, hence the lround below; the second check then bounds how
    // much that rounding may hide.
    const double expected = n < 72 ? det : 1 / det;
    EXPECT_EQ(determinantClassOf(n), static_cast<int>(std::lround(expected)));
    // Thirds are stored with four to six decimals.
    EXPECT_NEAR(expected, determinantClassOf(n), 1e-3);
  }
}

// The matrices must lie in order of class, for a higher limit extends the range at its end. The
// last matrix within a limit has that limit as its class, and the next one belongs to the class
// above.
TEST(DeterminantClassOf, AgreesWithTheLimitsOfTheLoops) {
  for (const CellLoop loop : {CellLoop::super, CellLoop::sub}) {
    for (int limit = 1; limit <= 4; ++limit) {
      const StoredMatrixRange range = storedMatrixRange(loop, limit);
      EXPECT_EQ(determinantClassOf(range.last), limit);
      // There is no class above 4: past super-cell 71 comes 72, the sub-cell identity, and past
      // 127 the range of stored matrices ends.
      if (limit < 4) {
        EXPECT_EQ(determinantClassOf(range.last + 1), limit + 1);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Letters and names

TEST(CentringOfLetter, EachCentringHasItsLetterAndBack) {
  // Output has one form, the capital, while input is accepted in either case, so the way back from
  // text is checked with both.
  struct Case {
    Centring centring;
    const char* upper;
    const char* lower;
  } cases[] = {
      {Centring::P, "P", "p"}, {Centring::I, "I", "i"}, {Centring::R, "R", "r"},
      {Centring::F, "F", "f"}, {Centring::A, "A", "a"}, {Centring::B, "B", "b"},
      {Centring::C, "C", "c"}, {Centring::X, "X", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upper);
    EXPECT_EQ(centringLetter(c.centring), c.upper);
    EXPECT_EQ(centringOfLetter(c.upper), c.centring);
    EXPECT_EQ(centringOfLetter(c.lower), c.centring);
  }
  // The numbers are the lattice indices of the input and the tables: 1 P .. 8 X.
  EXPECT_EQ(static_cast<int>(Centring::P), 1);
  // The test sets hold their centring as such a number: inputOf casts it to Centring and judgedOk
  // casts a result's centring back, so renumbering the enumerators would silently change what
  // those compare.
  EXPECT_EQ(static_cast<int>(Centring::F), 4);
  EXPECT_EQ(static_cast<int>(Centring::X), 8);
}

TEST(CentringOfLetter, AnyOtherTextIsNoCentring) {
  // The text has to match as a whole. Doubled letters, blanks before or after, quotes, digits, the
  // empty string and letters outside the eight give an empty optional, not a fallback to P.
  for (const char* text : {"Q", "PP", "", "CC", " C", "C ", "1", "\"C\"", "H", "z"}) {
    SCOPED_TRACE(::testing::Message() << '"' << text << '"');
    EXPECT_FALSE(centringOfLetter(text).has_value());
  }
}

// Two systems share the letter h, so a comparison by letter, as in judgedOk, cannot tell trigonal
// from hexagonal; the name can.
TEST(SystemLetter, LettersAndNamesOfTheSystems) {
  struct Case {
    CrystalSystem system;
    const char* letter;
    const char* name;
  } cases[] = {
      {CrystalSystem::triclinic, "a", "triclinic"},
      {CrystalSystem::monoclinic, "m", "monoclinic"},
      {CrystalSystem::orthorhombic, "o", "orthorhombic"},
      {CrystalSystem::tetragonal, "t", "tetragonal"},
      // The rhombohedral lattice has the letter of the hexagonal family: hR.
      {CrystalSystem::trigonal, "h", "trigonal"},
      {CrystalSystem::hexagonal, "h", "hexagonal"},
      {CrystalSystem::cubic, "c", "cubic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(systemLetter(c.system), c.letter);
    EXPECT_EQ(systemName(c.system), c.name);
  }
}

// ---------------------------------------------------------------------------------------
// Whole analyses

// The stored degree-to-radian factor is atan(1) / 45 held in single precision.
TEST(DegreeToRadian, IsTheStoredArcTangentOfOneOverFortyFive) {
  // Compared for equality and not within a tolerance, so a factor that differs in its last bit
  // already fails.
  EXPECT_EQ(kDegToRad, stored(std::atan(1.0) / 45.0));
}

TEST(CriterionTan2, IsTheSquaredTangentOfTheAxisCriterion) {
  // The criteria include values with round answers: 26.5650512 degrees has the tangent 0.5 and so
  // gives 0.25, 45 degrees gives 1, and 0 gives 0.
  for (const double criterion : {0.0, 0.5, 1.0, 2.0, 5.0, 26.5650512, 45.0}) {
    SCOPED_TRACE(criterion);
    const float tan2 = criterionTan2(stored(criterion));
    const double t = std::tan(criterion * kRad);
    // The relative part allows a few spacings of a float, about 1.2e-7 each near 1. The absolute
    // 1e-12 matters at criterion 0, where the relative part vanishes.
    EXPECT_NEAR(tan2, t * t, 4e-7 * (t * t) + 1e-12);
  }
}

// Known lattices given in other settings, with conventional cells worked out by hand.
TEST(Analyse, KnownCellsGiveTheirConventionalCells) {
  // These come to a = 7.713 and c = 12.063. The hexagonal cell then has a volume of 621.5, three
  // times the 207.2 of the rhombohedron, as an R cell must.
  const double rhombA = 2 * 6 * std::sin(40 * kRad);
  const double rhombC = 6 * std::sqrt(3 + 6 * std::cos(80 * kRad));
  // Half body diagonals of a cube of edge 10: length 8.660, with 109.47 degrees between them.
  const double bcc = 10 * std::sqrt(3.0) / 2, bccAngle = std::acos(-1.0 / 3) / kRad;
  TransformMatrix fccRows;  // primitive vectors of the F lattice as rows
  for (int i = 1; i <= 3; ++i) {
    // The indices of the matrix start at 1. The rows become (0, 1/2, 1/2), (1/2, 0, 1/2) and (1/2,
    // 1/2, 0), with determinant 1/4, so the primitive cell of the cube of edge 10 has the volume
    // 250.
    for (int j = 1; j <= 3; ++j) fccRows(i, j) = i == j ? 0.0f : 0.5f;
  }
  // The first three values after the name are the input; system, conventionalCentring and
  // conventional are the expected answer. The user matrix differs from the identity just in the
  // case with centring X, which describes the lattice by its primitive rows.
  struct Case {
    const char* name;
    CellParameters cell;
    Centring centring;
    TransformMatrix userMatrix;
    CrystalSystem system;
    Centring conventionalCentring;
    CellParameters conventional;
    double lengthTolerance, angleTolerance;
  } cases[] = {
      // The primitive rhombohedron of 60 degrees spans the F lattice of edge 5 sqrt 2.
      {"F cube from its primitive cell", cellOf(5, 5, 5, 60, 60, 60), Centring::P,
       Matrix3::identity(), CrystalSystem::cubic, Centring::F,
       cellOf(5 * std::sqrt(2.0), 5 * std::sqrt(2.0), 5 * std::sqrt(2.0), 90, 90, 90), 2e-3, 1e-2},
      {"I cube from its primitive cell", cellOf(bcc, bcc, bcc, bccAngle, bccAngle, bccAngle),
       Centring::P, Matrix3::identity(), CrystalSystem::cubic, Centring::I,
       cellOf(10, 10, 10, 90, 90, 90), 2e-3, 1e-2},
      {"silicon, F cube as given", cellOf(5.431, 5.431, 5.431, 90, 90, 90), Centring::F,
       Matrix3::identity(), CrystalSystem::cubic, Centring::F,
       cellOf(5.431, 5.431, 5.431, 90, 90, 90), 2e-3, 1e-2},
      {"F cube given by its primitive rows", cellOf(10, 10, 10, 90, 90, 90), Centring::X, fccRows,
       CrystalSystem::cubic, Centring::F, cellOf(10, 10, 10, 90, 90, 90), 2e-3, 1e-2},
      // The orthohexagonal C cell of a hexagonal lattice: b = a sqrt 3.
      {"hexagonal from its C-centred orthohexagonal cell",
       cellOf(5, 5 * std::sqrt(3.0), 8, 90, 90, 90), Centring::C, Matrix3::identity(),
       CrystalSystem::hexagonal, Centring::P, cellOf(5, 5, 8, 90, 90, 120), 2e-3, 1e-2},
      // Hexagonal axes of a rhombohedron of edge 6 and angle 80: a = 2.6.sin 40,
      // c = 6 sqrt(3 + 6 cos 80), obverse.
      {"rhombohedral on rhombohedral axes", cellOf(6, 6, 6, 80, 80, 80), Centring::P,
       Matrix3::identity(), CrystalSystem::trigonal, Centring::R,
       cellOf(rhombA, rhombA, rhombC, 90, 90, 120), 2e-3, 1e-2},
      // The cell of Krivy & Gruber (1976): reduced to 2, 3, 3 with cosines 1/2, 1/4, 1/3,
      // no two-fold axis. Quantising the metric leaves 0.001 A and 0.01 degrees.
      {"triclinic example of the reduction", cellOf(3.00, 5.196, 2, 103.9167, 109.4667, 134.8833),
       Centring::P, Matrix3::identity(), CrystalSystem::triclinic, Centring::P,
       cellOf(2, 3, 3, 60, std::acos(0.25) / kRad, std::acos(1.0 / 3) / kRad), 2e-3, 2e-2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The default settings run no cell loop and record no steps, which is why one cell with empty
    // steps and passes is expected below.
    const Analysis analysis = analyse({c.cell, c.centring, c.userMatrix}, Settings{});
    EXPECT_EQ(analysis.stop, Stop::none);
    ASSERT_EQ(analysis.cells.size(), 1u);
    const CellAnalysis& cell = analysis.cells[0];
    EXPECT_EQ(cell.storedMatrix, kIdentityMatrix);
    EXPECT_TRUE(cell.reduced);
    EXPECT_TRUE(cell.steps.empty()) << "steps are kept only when asked";
    EXPECT_TRUE(cell.passes.empty());
    ASSERT_EQ(cell.results.size(), 1u) << "a metrical first result ends the descent";
    const ClassificationResult& r = cell.results[0];
    EXPECT_EQ(r.system, c.system);
    EXPECT_EQ(r.centring, c.conventionalCentring);
    EXPECT_EQ(r.verdict, Verdict::metric);
    EXPECT_LE(r.figureOfMerit, 0.1f);
    EXPECT_NEAR(r.cell.a, c.conventional.a, c.lengthTolerance);
    EXPECT_NEAR(r.cell.b, c.conventional.b, c.lengthTolerance);
    EXPECT_NEAR(r.cell.c, c.conventional.c, c.lengthTolerance);
    EXPECT_NEAR(r.cell.alpha, c.conventional.alpha, c.angleTolerance);
    EXPECT_NEAR(r.cell.beta, c.conventional.beta, c.angleTolerance);
    EXPECT_NEAR(r.cell.gamma, c.conventional.gamma, c.angleTolerance);
    // The volume is worked out from the expected cell, so it also tells a centred cell from a
    // primitive one: the F cube of edge 5 sqrt 2 has 353.6, four times the 88.4 of the
    // rhombohedron it was given as.
    const double volume = volumeOf(c.conventional);
    EXPECT_NEAR(r.volume, volume, 1e-3 * volume);

    // The transformation takes the input axes to the conventional ones: T G T^T is the
    // metric of the conventional cell.
    const Mat3 seen = testing::congruence(testing::toMat3(r.transform), exactMetricOf(c.cell));
    // This catches a transformation that is transposed, inverted or belongs to another setting,
    // even where the printed cell is right. The tolerance grows with the entry: 0.02 for an
    // expected 0, 2.02 for an expected 100.
    const Mat3 expected = exactMetricOf(c.conventional);
    for (size_t i = 0; i < 3; ++i) {
      for (size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(seen[i][j], expected[i][j], 0.02 * (1 + std::fabs(expected[i][j]))) << i << j;
      }
    }
    // The inverse is a separate field of the result, so it is checked against the transformation
    // itself; both are in single precision, hence the 1e-5.
    const Mat3 product =
        testing::multiply(testing::toMat3(r.transform), testing::toMat3(r.inverse));
    for (size_t i = 0; i < 3; ++i) {
      for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(product[i][j], i == j ? 1 : 0, 1e-5);
    }
  }
}

// Every stored matrix of a loop in order; the reduced cell of stored matrix n has the
// volume of the primitive input cell times its determinant.
TEST(Analyse, CellLoopsTakeEveryStoredMatrixInOrder) {
  // Here first is the stored matrix the loop must begin with and count the number of cells it must
  // return. Without a loop the limit of 4 has no effect and the identity alone is taken.
  struct Case {
    CellLoop loop;
    int limit;
    int first;
    size_t count;
  } cases[] = {
      {CellLoop::none, 4, 16, 1}, {CellLoop::super, 2, 16, 8}, {CellLoop::super, 4, 16, 56},
      {CellLoop::sub, 3, 72, 21}, {CellLoop::sub, 4, 72, 56},
  };
  const CellParameters input = cellOf(10, 10, 10, 90, 90, 90);
  const double inputVolume = volumeOf(input);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "loop " << static_cast<int>(c.loop) << ", limit " << c.limit);
    Settings settings;
    settings.loop = c.loop;
    settings.determinantLimit = c.limit;
    const Analysis analysis = analyse({input, Centring::P}, settings);
    EXPECT_EQ(analysis.stop, Stop::none);
    ASSERT_EQ(analysis.cells.size(), c.count);
    for (size_t k = 0; k < analysis.cells.size(); ++k) {
      const CellAnalysis& cell = analysis.cells[k];
      SCOPED_TRACE(::testing::Message() << "stored matrix " << cell.storedMatrix);
      EXPECT_EQ(cell.storedMatrix, c.first + static_cast<int>(k));
      EXPECT_EQ(cell.determinantClass, determinantClassOf(cell.storedMatrix));
      // The input cell is reported unchanged for whichever stored matrix is applied; the matrix
      // shows in the reduced volume, not here.
      EXPECT_EQ(cell.inputCell.a, input.a);
      EXPECT_EQ(cell.inputCell.gamma, input.gamma);
      // From the input volume of 1000, a super-cell matrix of class 4 gives 4000 and a sub-cell
      // matrix of class 4 gives 250. The tolerance is relative, so it is equally strict for both.
      const double ratio = c.loop == CellLoop::sub ? 1.0 / cell.determinantClass
                                                   : static_cast<double>(cell.determinantClass);
      EXPECT_NEAR(cell.reducedVolume, ratio * inputVolume, 1e-3 * ratio * inputVolume);
      EXPECT_FALSE(cell.results.empty());
    }
  }
}

// A cell without a real volume is no exception and no empty answer: the analysis returns with a
// stop, and the cell where it happened is kept as the last one.
TEST(Analyse, ImpossibleCellIsReportedAsAValue) {
  // The squared volume contains 1 - cos2 alpha - cos2 beta - cos2 gamma + 2 cos alpha cos beta cos
  // gamma. For 120/120/120 this is 1 - 0.75 - 0.25 = 0, for 60/30/90 it is 1 - 0.25 - 0.75 = 0.
  // For alpha 0.01 the cosine is 1.5e-8 below 1, which single precision cannot tell from 1.
  struct Case {
    const char* name;
    CellParameters cell;
    CellLoop loop;
    Stop stop;
  } cases[] = {
      {"all angles 120", cellOf(10, 10, 10, 120, 120, 120), CellLoop::none, Stop::impossibleCell},
      {"flat cell 60/30/90", cellOf(10, 10, 10, 60, 30, 90), CellLoop::none, Stop::impossibleCell},
      {"alpha 0.01, in a super-cell loop", cellOf(10, 10, 10, 0.01, 90, 90), CellLoop::super,
       Stop::impossibleCell},
      // A real cell with a negative edge: its volume is negative, not imaginary.
      {"negative edge", cellOf(-10, 10, 10, 90, 90, 90), CellLoop::none, Stop::negativeVolume},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    settings.loop = c.loop;
    // With the super-cell loop this limit would give 56 cells, so the single cell expected below
    // shows that the loop broke off at the first matrix.
    settings.determinantLimit = 4;
    const Analysis analysis = analyse({c.cell, Centring::P}, settings);
    EXPECT_EQ(analysis.stop, c.stop);
    ASSERT_EQ(analysis.cells.size(), 1u) << "the loop ends at the stop";
    const CellAnalysis& cell = analysis.cells[0];
    // The stop stands both on the analysis and on the cell that caused it, and the two must agree.
    EXPECT_EQ(cell.stop, c.stop);
    // The volume is below zero for both kinds of stop, so its sign does not tell an impossible
    // cell from a negative edge; the stop value does.
    EXPECT_LT(cell.inputVolume, 0);
    EXPECT_EQ(cell.inputCell.a, c.cell.a);
    EXPECT_FALSE(cell.reduced);
    EXPECT_TRUE(cell.results.empty());
    EXPECT_EQ(cell.carry.rows, tableLatticeRows()) << "the carry-over stays as it came";
  }
}

// Cells whose reduction does not end within 2000 applications: the needle of a data file
// (a = 100000, b = 0.01) and a cell with c = 1000 a leaning 60 degrees towards a and b.
TEST(Analyse, ReductionGuardIsReportedAsAValue) {
  struct Case {
    const char* name;
    CellParameters cell;
  } cases[] = {
      {"needle", cellOf(100000, 0.01, 0.013, 89.9, 90.1, 89.7)},
      {"c = 1000 a", cellOf(1, 1, 1000, 60, 60, 90)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    // The loop to limit 2 has 8 matrices, so one returned cell means that the guard ended the loop
    // as well as the reduction.
    settings.loop = CellLoop::super;
    settings.determinantLimit = 2;
    const Analysis analysis = analyse({c.cell, Centring::P}, settings);
    EXPECT_EQ(analysis.stop, Stop::reductionGuard);
    ASSERT_EQ(analysis.cells.size(), 1u) << "the loop ends at the stop";
    const CellAnalysis& cell = analysis.cells[0];
    EXPECT_EQ(cell.stop, Stop::reductionGuard);
    // Unlike an impossible cell, this one has a valid positive volume. The reduction was begun but
    // not finished, so there is no reduced cell, and neither axes nor results may be present.
    EXPECT_GT(cell.inputVolume, 0);
    EXPECT_FALSE(cell.reduced);
    EXPECT_TRUE(cell.results.empty());
    EXPECT_TRUE(cell.axes.empty());
  }
}

// The guard counts the applications of the reduction and of the conventional-cell passes
// together: this cell's reduction takes 1997, the three results of its descent one each, and
// the fourth result would be the 2001st.
TEST(Analyse, ReductionGuardCountsTheConventionalCellPassesToo) {
  Settings settings;
  settings.axisCriterion = 0.1f;
  settings.experimentalError = 0.01f;
  // Needed for the checks on the passes below, since passes are kept only when steps are recorded.
  settings.recordSteps = true;
  const Analysis analysis = analyse({cellOf(1, 1, 997.25, 60, 60, 90), Centring::P}, settings);
  EXPECT_EQ(analysis.stop, Stop::reductionGuard);
  ASSERT_EQ(analysis.cells.size(), 1u);
  const CellAnalysis& cell = analysis.cells[0];
  // The stop alone does not say whether a reduced cell exists: here the guard strikes after the
  // reduction has ended, so the reduced cell and the results found so far stay valid beside the
  // stop.
  EXPECT_TRUE(cell.reduced);
  EXPECT_EQ(cell.reductionSteps, 1997);
  EXPECT_EQ(cell.stop, Stop::reductionGuard);
  ASSERT_EQ(cell.results.size(), 3u);
  ASSERT_FALSE(cell.passes.empty());
  // The pass that met the guard is the last one and has no result, marked by -1; the passes before
  // it must not carry the flag.
  EXPECT_TRUE(cell.passes.back().guard);
  EXPECT_EQ(cell.passes.back().result, -1);
  // Written as p + 1 < size, since size() - 1 would wrap around to a huge number if the list were
  // empty.
  for (size_t p = 0; p + 1 < cell.passes.size(); ++p) EXPECT_FALSE(cell.passes[p].guard);
  for (const ClassificationResult& r : cell.results) EXPECT_EQ(r.verdict, Verdict::pseudo);
  // Ties the numbers to the constant: 1997 + 3 = 2000. A change of the limit, or of what is
  // counted as an application, needs another edge c in this test.
  EXPECT_EQ(cell.reductionSteps + static_cast<int>(cell.results.size()), kReductionStepLimit);
}

// The edge 1e20 fits in a float but its square, 1e40, is beyond the largest one, about 3.4e38. The
// overflow must come back as a stop of its own, with nothing reduced.
TEST(Analyse, CellTooLargeForTheReductionIsAnOverflow) {
  const Analysis analysis = analyse({cellOf(1e20, 1e20, 1e20, 90, 90, 90), Centring::P}, {});
  EXPECT_EQ(analysis.stop, Stop::arithmeticOverflow);
  ASSERT_EQ(analysis.cells.size(), 1u);
  EXPECT_EQ(analysis.cells[0].stop, Stop::arithmeticOverflow);
  EXPECT_FALSE(analysis.cells[0].reduced);
  EXPECT_TRUE(analysis.cells[0].results.empty());
}

TEST(Analyse, RecordedStepsAndPassesOnlyWhenAsked) {
  const CellInput input{cellOf(10, 10, 10.05, 90, 90, 90), Centring::I};
  Settings settings;
  const Analysis plain = analyse(input, settings);
  settings.recordSteps = true;
  const Analysis recorded = analyse(input, settings);
  ASSERT_EQ(plain.cells.size(), 1u);
  ASSERT_EQ(recorded.cells.size(), 1u);
  const CellAnalysis &p = plain.cells[0], &r = recorded.cells[0];
  EXPECT_TRUE(p.steps.empty());
  EXPECT_TRUE(p.passes.empty());
  // The list may be longer than the count of applications, so the check is for at least that many.
  EXPECT_GE(r.steps.size(), static_cast<size_t>(r.reductionSteps));
  ASSERT_FALSE(r.passes.empty());
  EXPECT_EQ(r.steps.front().step, 1);
  EXPECT_EQ(r.steps.back().step, 8) << "a reduction ends with the check of step 8";
  // Each result is the result of one pass, in order.
  std::vector<int> passResults;
  // A pass without a result holds -1 and is left out. What remains must be 0, 1, 2 and so on, so
  // that pass.result can serve as an index into the results.
  for (const ClassificationPass& pass : r.passes) {
    if (pass.result >= 0) passResults.push_back(pass.result);
  }
  ASSERT_EQ(passResults.size(), r.results.size());
  for (size_t k = 0; k < passResults.size(); ++k) EXPECT_EQ(passResults[k], static_cast<int>(k));
  // Recording changes nothing else.
  EXPECT_EQ(p.reductionSteps, r.reductionSteps);
  // Both runs do the same arithmetic, so matrices and figures of merit are compared for equality,
  // without a tolerance.
  EXPECT_EQ(p.reductionMatrix, r.reductionMatrix);
  ASSERT_EQ(p.results.size(), r.results.size());
  for (size_t k = 0; k < p.results.size(); ++k) {
    EXPECT_EQ(p.results[k].transform, r.results[k].transform);
    EXPECT_EQ(p.results[k].figureOfMerit, r.results[k].figureOfMerit);
  }
}

// The console's listing sorts the rows by length; the order is the carry-over of the next
// stored matrix, and of the next cell.
TEST(AnalyseStoredMatrix, SortedRowsCarryOverToTheNextCall) {
  Settings settings;
  settings.sortRowsByLength = true;
  // The state before any analysis: the lattice rows in the order of the table, and both axis
  // matrices as a default Matrix3.
  const CarryOver initial = CarryOver::initial();
  EXPECT_EQ(initial.rows, tableLatticeRows());
  EXPECT_EQ(initial.axisMatrix, Matrix3{});
  EXPECT_EQ(initial.axisUnitVectors, Matrix3{});

  // Three different edges leave no ties among the shortest rows: 5, 6 and 7 come first, and the
  // next, along the diagonal of a and b, is already 7.81 long. The order of the first three rows
  // is therefore certain.
  const CellInput orthorhombic{cellOf(5, 6, 7, 90, 90, 90), Centring::P};
  const CellAnalysis first = analyseStoredMatrix(orthorhombic, settings, kIdentityMatrix, initial);
  EXPECT_NE(first.carry.rows, initial.rows);
  // Rows count from 1 to 37 and element 0 is no part of the order, so the comparison starts with
  // the pair 1 and 2.
  for (size_t i = 2; i <= 37; ++i) EXPECT_LE(first.rowLength[i - 1], first.rowLength[i]) << i;
  EXPECT_EQ(first.carry.rows[1], (LatticeRow{1, 0, 0}));
  EXPECT_EQ(first.carry.rows[2], (LatticeRow{0, 1, 0}));
  EXPECT_EQ(first.carry.rows[3], (LatticeRow{0, 0, 1}));
  ASSERT_FALSE(first.results.empty());
  // The axis matrix handed on is that of the last result, not of the first or the best one.
  EXPECT_EQ(first.carry.axisMatrix, first.results.back().axisMatrix);

  // Without sorting the rows stay in the order they came in.
  settings.sortRowsByLength = false;
  // The cube is analysed twice with the same settings, once after the orthorhombic cell and once
  // from the initial state, so a difference between the two can come only from the carry-over.
  const CellInput cube{cellOf(10, 10, 10, 90, 90, 90), Centring::P};
  const CellAnalysis second = analyseStoredMatrix(cube, settings, kIdentityMatrix, first.carry);
  EXPECT_EQ(second.carry.rows, first.carry.rows);
  const CellAnalysis fresh = analyseStoredMatrix(cube, settings, kIdentityMatrix, initial);
  EXPECT_EQ(fresh.carry.rows, initial.rows);
  // The search walks the rows in their order: the first axis found differs.
  ASSERT_FALSE(second.axes.empty());
  ASSERT_FALSE(fresh.axes.empty());
  // So the outcome depends on the carry-over passed in: whoever calls analyseStoredMatrix in a
  // sequence has to hand on the carry of one call to the next to get the same listing.
  EXPECT_NE(testing::valuesOf(second.axes[0]), testing::valuesOf(fresh.axes[0]));
}

// What the console's full test run judges O.K.: a result within 0.05 of the expected cell
// (the six differences summed), with the expected centring and system letter.
bool judgedOk(const ClassificationResult& r, const TestDataSet& record) {
  const CellParameters e = cellFromText(record.expected);
  // Lengths and angles are added without weights, so small errors pile up: 0.02 in a and 0.04 in
  // gamma make 0.06 and fail, though either would pass alone. The values are widened to double
  // before the subtraction.
  const double misfit = std::fabs(static_cast<double>(r.cell.a) - e.a) +
                        std::fabs(static_cast<double>(r.cell.b) - e.b) +
                        std::fabs(static_cast<double>(r.cell.c) - e.c) +
                        std::fabs(static_cast<double>(r.cell.alpha) - e.alpha) +
                        std::fabs(static_cast<double>(r.cell.beta) - e.beta) +
                        std::fabs(static_cast<double>(r.cell.gamma) - e.gamma);
  // If a parameter is NaN the sum is NaN and the comparison false, so such a result is not taken
  // as a match. As trigonal and hexagonal share a letter, the centring has to tell them apart.
  return misfit < 0.05 && static_cast<int>(r.centring) == record.expectedLatticeIndex &&
         systemLetter(r.system) == record.systemLetter;
}

CellInput inputOf(const TestDataSet& record) {
  // The index is cast without a check, so the record must hold a number from 1 to 8. The user
  // matrix keeps its default value.
  return {cellFromText(record.cell), static_cast<Centring>(record.latticeIndex)};
}

// The settings of the console's full test run.
Settings fullTestRun() {
  // The cell loop, the recording and the sorting stay at their defaults; tests that need them set
  // them on the returned copy.
  Settings settings;
  settings.axisCriterion = 2.0f;
  settings.experimentalError = 0.05f;
  return settings;
}

// Also through every super-cell or sub-cell matrix, as the full runs of the test option
// -1 and -2: the identity comes first and gives the expected result, and no stored matrix
// stops the loop.
TEST(Analyse, EveryBuiltInTestSetHasItsExpectedResult) {
  struct Case {
    const char* name;
    CellLoop loop;
    size_t cells;
  } cases[] = {
      {"identity only", CellLoop::none, 1},
      {"super-cells up to 4", CellLoop::super, 56},
      {"sub-cells up to 1/4", CellLoop::sub, 56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings = fullTestRun();
    settings.loop = c.loop;
    settings.determinantLimit = 4;
    // Test numbers start at 1. With 52 sets the three cases make 52 + 2 x 52 x 56 = 5876 analysed
    // cells.
    for (int n = 1; n <= kTestCount; ++n) {
      const TestDataSet& record = testRecord(n);
      SCOPED_TRACE(record.label);
      const Analysis analysis = analyse(inputOf(record), settings);
      EXPECT_EQ(analysis.stop, Stop::none);
      ASSERT_EQ(analysis.cells.size(), c.cells);
      const CellAnalysis& identity = analysis.cells[0];
      // The identity is stored twice, at the head of each block: as 16 for the super-cells and as
      // 72 for the sub-cells. The first cell of a sub-cell loop therefore bears the other number.
      EXPECT_EQ(identity.storedMatrix,
                c.loop == CellLoop::sub ? kSubIdentityMatrix : kIdentityMatrix);
      const std::vector<ClassificationResult>& results = identity.results;
      // The descent can give several results for one cell, and the expected one may stand anywhere
      // among them.
      const bool found =
          std::any_of(results.begin(), results.end(),
                      [&](const ClassificationResult& r) { return judgedOk(r, record); });
      EXPECT_TRUE(found) << results.size() << " results, none as expected";
    }
  }
}

// ---------------------------------------------------------------------------------------
// Many analyses at once

// The first few differences between two analyses, field by field, floats bit by bit.
class Comparison {
 public:
  // Empty exactly when no difference was noted, which is what the tests compare with.
  std::string differences() const { return out_.str(); }

  // The counts must agree before the cells are walked, because the loop runs to the count of x and
  // indexes both lists with it.
  void analyses(const Analysis& x, const Analysis& y) {
    same("stop", x.stop, y.stop);
    if (!same("cells", x.cells.size(), y.cells.size())) return;
    for (size_t k = 0; k < x.cells.size(); ++k) cell(x.cells[k], y.cells[k]);
  }

 private:
  void note(const std::string& what) {
    // The count goes on past five while the text does not, which keeps a failure message readable
    // when two analyses differ throughout.
    if (++count_ <= 5) out_ << what << "; ";
  }
  // Returns whether the values are equal, so that a caller can compare two sizes and enter the
  // element loop only if they match.
  template <class T>
  bool same(const std::string& what, const T& x, const T& y) {
    if (x == y) return true;
    note(what);
    return false;
  }
  void bits(const std::string& what, float x, float y) {
    // Compares the bit patterns, not the values: 0 and -0 count as different, while two NaNs with
    // the same bits count as equal, where == would say the opposite in both cases.
    if (std::bit_cast<uint32_t>(x) != std::bit_cast<uint32_t>(y)) note(what);
  }
  template <size_t N>
  void bits(const std::string& what, const std::array<float, N>& x, const std::array<float, N>& y) {
    for (size_t k = 0; k < N; ++k) bits(what + "[" + std::to_string(k) + "]", x[k], y[k]);
  }
  void bits(const std::string& what, const Matrix3& x, const Matrix3& y) {
    // The number in the message is the position in the element array, not a row and column.
    bits(what, x.element, y.element);
  }
  void bits(const std::string& what, const CellParameters& x, const CellParameters& y) {
    // The order fixes the index in the message: [0] to [2] are the edges, [3] to [5] alpha, beta
    // and gamma. The members are listed by hand, so a new one has to be added to both arrays.
    bits(what, std::array<float, 6>{x.a, x.b, x.c, x.alpha, x.beta, x.gamma},
         std::array<float, 6>{y.a, y.b, y.c, y.alpha, y.beta, y.gamma});
  }
  void axes(const std::string& what, const std::vector<TwoFoldAxis>& x,
            const std::vector<TwoFoldAxis>& y) {
    if (!same(what + " count", x.size(), y.size())) return;
    for (size_t j = 0; j < x.size(); ++j) {
      // valuesOf lays the numbers of an axis out as one array, so the label names the axis by its
      // place in the list and the number within it by the index.
      bits(what + " " + std::to_string(j), testing::valuesOf(x[j]), testing::valuesOf(y[j]));
    }
  }
  // Enumerations go through same and floats through bits. A field added to ClassificationResult is
  // not compared until it gets a line here.
  void result(const std::string& what, const ClassificationResult& x,
              const ClassificationResult& y) {
    same(what + " system", x.system, y.system);
    same(what + " centring", x.centring, y.centring);
    bits(what + " cell", x.cell, y.cell);
    bits(what + " volume", x.volume, y.volume);
    bits(what + " transform", x.transform, y.transform);
    bits(what + " inverse", x.inverse, y.inverse);
    bits(what + " figure of merit", x.figureOfMerit, y.figureOfMerit);
    same(what + " verdict", x.verdict, y.verdict);
    axes(what + " axes", x.axes, y.axes);
    bits(what + " axis matrix", x.axisMatrix, y.axisMatrix);
    bits(what + " unit vectors", x.axisUnitVectors, y.axisUnitVectors);
  }
  void cell(const CellAnalysis& x, const CellAnalysis& y) {
    // The label takes the stored matrix of x; if y has another one, the first comparison below
    // reports it.
    const std::string at = "matrix " + std::to_string(x.storedMatrix) + ": ";
    same(at + "stored matrix", x.storedMatrix, y.storedMatrix);
    same(at + "class", x.determinantClass, y.determinantClass);
    bits(at + "input cell", x.inputCell, y.inputCell);
    bits(at + "input volume", x.inputVolume, y.inputVolume);
    bits(at + "reduced cell", x.reducedCell, y.reducedCell);
    bits(at + "reduced volume", x.reducedVolume, y.reducedVolume);
    bits(at + "reduction matrix", x.reductionMatrix, y.reductionMatrix);
    same(at + "reduction steps", x.reductionSteps, y.reductionSteps);
    // A different count is noted once and the steps are skipped, as indexing the shorter list
    // would run past its end.
    if (same(at + "recorded steps", x.steps.size(), y.steps.size())) {
      for (size_t k = 0; k < x.steps.size(); ++k) {
        const std::string step = at + "step " + std::to_string(k);
        same(step, x.steps[k].step, y.steps[k].step);
        bits(step + " parameters", x.steps[k].parameters, y.steps[k].parameters);
        bits(step + " transform", x.steps[k].transform, y.steps[k].transform);
      }
    }
    same(at + "reduced", x.reduced, y.reduced);
    // Takes in the whole array, element 0 included, so that element too must come out the same in
    // repeated runs.
    bits(at + "row lengths", x.rowLength, y.rowLength);
    same(at + "axes found", x.axesFound, y.axesFound);
    axes(at + "axes", x.axes, y.axes);
    if (same(at + "results", x.results.size(), y.results.size())) {
      for (size_t k = 0; k < x.results.size(); ++k) {
        result(at + "result " + std::to_string(k), x.results[k], y.results[k]);
      }
    }
    if (same(at + "passes", x.passes.size(), y.passes.size())) {
      for (size_t k = 0; k < x.passes.size(); ++k) {
        const std::string pass = at + "pass " + std::to_string(k);
        axes(pass + " axes", x.passes[k].axes, y.passes[k].axes);
        same(pass + " result", x.passes[k].result, y.passes[k].result);
        same(pass + " guard", x.passes[k].guard, y.passes[k].guard);
      }
    }
    same(at + "stop", x.stop, y.stop);
    same(at + "carried rows", x.carry.rows, y.carry.rows);
    bits(at + "carried axis matrix", x.carry.axisMatrix, y.carry.axisMatrix);
    bits(at + "carried unit vectors", x.carry.axisUnitVectors, y.carry.axisUnitVectors);
  }

  std::ostringstream out_;
  int count_ = 0;
};

std::string differencesBetween(const Analysis& x, const Analysis& y) {
  // A new object for each pair, since the text and the count accumulate and would carry over into
  // the next comparison.
  Comparison comparison;
  comparison.analyses(x, y);
  return comparison.differences();
}

// Guards the thread test below: a comparison that missed a field would let that test pass without
// proving anything.
TEST(AnalysisComparison, FindsADifferenceInTheLastBitOfAnyField) {
  const Analysis reference = analyse(inputOf(testRecord(6)), fullTestRun());
  ASSERT_EQ(differencesBetween(reference, reference), "");
  ASSERT_FALSE(reference.cells.empty());
  ASSERT_FALSE(reference.cells[0].results.empty());
  ASSERT_FALSE(reference.cells[0].axes.empty());
  // Moves a float to the next representable value upwards, the smallest change there is, which a
  // comparison with a tolerance would not notice.
  auto nudged = [](float& value) { value = std::nextafter(value, 1e30f); };
  Analysis changed = reference;
  nudged(changed.cells[0].results.back().cell.gamma);
  EXPECT_NE(differencesBetween(reference, changed), "");
  // Starts again from the reference, so that the next check rests on one change alone and not on
  // the one before.
  changed = reference;
  nudged(changed.cells[0].axes[0].angles[8]);
  EXPECT_NE(differencesBetween(reference, changed), "");
  changed = reference;
  nudged(changed.cells[0].carry.axisUnitVectors(3, 3));
  EXPECT_NE(differencesBetween(reference, changed), "");
  changed = reference;
  // Changes nothing but the length of a list: fullTestRun records no passes, so the count goes
  // from 0 to 1.
  changed.cells[0].passes.emplace_back();
  EXPECT_NE(differencesBetween(reference, changed), "");
}

// The 52 built-in test cells on eight threads at once, round after round, each thread
// starting at a cell of its own: every analysis equals that of a single thread, bit for bit.
TEST(Analyse, EightThreadsAtOnceGiveTheResultsOfOne) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 3;
  struct Case {
    const char* name;
    Settings settings;
  };
  // The heaviest case: 56 stored matrices for each of the 52 cells, 2912 per thread and round.
  Settings superCells = fullTestRun();
  superCells.loop = CellLoop::super;
  superCells.determinantLimit = 4;
  Settings debugListing = fullTestRun();
  debugListing.recordSteps = true;
  debugListing.sortRowsByLength = true;
  const Case cases[] = {
      {"full test run", fullTestRun()},
      {"super-cell loop of determinant 4", superCells},
      {"steps recorded, rows sorted", debugListing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Analysis> reference;
    // Computed on this thread before any other is started. The workers only read the reference, so
    // it needs no lock.
    for (int n = 1; n <= kTestCount; ++n)
      reference.push_back(analyse(inputOf(testRecord(n)), c.settings));

    for (int round = 0; round < kRounds; ++round) {
      // One string per thread, made in advance: each worker writes to its own element and the
      // vector does not grow meanwhile, so no lock is needed here either.
      std::vector<std::string> found(kThreads);
      // A latch cannot be used again, hence a new one for each round. Its count must equal the
      // number of threads started below, or the workers would wait for ever.
      std::latch start(kThreads);
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run. The rest is captured by reference, which holds since the threads are joined before
        // the round ends.
        threads.emplace_back([&, t] {
          // Holds the workers until the last of them has arrived, so that their analyses really
          // overlap instead of running one after another.
          start.arrive_and_wait();
          // The starts differ within a round, as 7 t takes the values 0 to 49. Thread 1 in round 1
          // has the offset 20 and begins with test 21, reaches 52, and goes on from 1 to 20. The
          // differing order would also show state left over from the preceding analysis.
          const int offset = (7 * t + 13 * round) % kTestCount;
          for (int k = 0; k < kTestCount; ++k) {
            const int n = (offset + k) % kTestCount + 1;
            const Analysis analysis = analyse(inputOf(testRecord(n)), c.settings);
            const std::string differences =
                differencesBetween(reference[static_cast<size_t>(n - 1)], analysis);
            std::string& report = found[static_cast<size_t>(t)];
            // No further entry is added once the report has 1000 characters, so a general failure
            // does not flood the output.
            if (!differences.empty() && report.size() < 1000) {
              report += "test " + std::to_string(n) + ": " + differences;
            }
          }
        });
      }
      // The reports may be read only after the join. The expectations are also kept on this
      // thread, where the SCOPED_TRACE of the case applies; the workers merely fill in their text.
      for (std::thread& thread : threads) thread.join();
      for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(found[static_cast<size_t>(t)], "") << "round " << round << ", thread " << t;
      }
    }
  }
}

}  // namespace
}  // namespace durnix
