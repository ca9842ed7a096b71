// Results in the input's own setting and ideal cells: public and constructed cells whose input
// already is (or is not) a conventional cell of a result's lattice, checked against the core's
// own results (its figure of merit, its conventional cells) as the independent measure.
#include "screening/setting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "screening_support.h"

namespace durnix::screening {
namespace {

using testing::kNone;
using testing::screenCell;

constexpr std::array<float, 6> kNoSu{kNone, kNone, kNone, kNone, kNone, kNone};

Cell valuesOf(const CellParameters& cell, Centring centring = Centring::P) {
  CellInput input;
  input.cell = cell;
  input.centring = centring;
  return screeningInputOf(input, {kNone, kNone, kNone, kNone, kNone, kNone}).cell;
}

std::string bravaisOf(CrystalSystem system, Centring centring) {
  return std::string(systemLetter(system)) + std::string(centringLetter(centring));
}

int latticePoints(Centring centring) {
  switch (centring) {
    case Centring::P:
      return 1;
    case Centring::R:
      return 3;
    case Centring::F:
      return 4;
    default:
      return 2;
  }
}

// The twin and the standard result describe one lattice: the matrix from the twin's axes to
// the standard ones (the result's matrix times the twin's inverse) takes the twin's metric to
// the core's conventional cell, and its determinant is the ratio of their lattice points.
void expectSameLattice(const ClassificationResult& standard, const InputSetting& twin) {
  const Mat3 q = multiply(fromCore(standard.transform), transpose(twin.matrix));
  const Mat3 g = transformMetric(q, metricOf(twin.cell));
  const CellParameters& c = standard.cell;
  const Mat3 expected = metricOf({c.a, c.b, c.c, c.alpha, c.beta, c.gamma});
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(g(i, j), expected(i, j), 2e-4 * expected(0, 0));
  }
  EXPECT_NEAR(std::fabs(determinant(q)) * latticePoints(twin.centring),
              latticePoints(standard.centring), 1e-9);
}

TEST(InputSetting, PublicAndConstructedCells) {
  struct Case {
    const char* name;
    CellParameters cell;
    Centring centring;
    float error;   // the experimental error (small ones show the lower results)
    size_t level;  // the result (0 the first)
    const char* bravais;
    std::optional<std::array<int, 9>> matrix;  // the twin's matrix; none when it has none
    const char* twin;                          // its Bravais symbol in the input's axes
  };
  constexpr std::array<int, 9> kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const Case cases[] = {
      {"silicon as cP",
       {5.431f, 5.431f, 5.431f, 90, 90, 90},
       Centring::P,
       0.1f,
       0,
       "cP",
       kIdentity,
       "cP"},
      {"silicon as cF",
       {5.431f, 5.431f, 5.431f, 90, 90, 90},
       Centring::F,
       0.1f,
       0,
       "cF",
       kIdentity,
       "cF"},
      {"cI", {3.3f, 3.3f, 3.3f, 90, 90, 90}, Centring::I, 0.1f, 0, "cI", kIdentity, "cI"},
      {"oP, a > b > c", {7, 6, 5, 90, 90, 90}, Centring::P, 0.1f, 0, "oP", kIdentity, "oP"},
      {"tP, c unique", {4, 4, 6, 90, 90, 90}, Centring::P, 0.1f, 0, "tP", kIdentity, "tP"},
      {"tP, a unique: cyclic",
       {6, 4, 4, 90, 90, 90},
       Centring::P,
       0.1f,
       0,
       "tP",
       std::array<int, 9>{0, 1, 0, 0, 0, 1, 1, 0, 0},
       "tP"},
      {"hP, gamma 120", {3, 3, 5, 90, 90, 120}, Centring::P, 0.1f, 0, "hP", kIdentity, "hP"},
      {"hP, gamma 60: b reversed",
       {3, 3, 5, 90, 90, 60},
       Centring::P,
       0.1f,
       0,
       "hP",
       std::array<int, 9>{0, -1, 0, 1, 0, 0, 0, 0, 1},
       "hP"},
      {"hR on hexagonal axes",
       {5, 5, 12, 90, 90, 120},
       Centring::R,
       0.1f,
       0,
       "hR",
       kIdentity,
       "hR"},
      {"mP, unique axis b", {5, 6, 7, 90, 100, 90}, Centring::P, 0.1f, 0, "mP", kIdentity, "mP"},
      {"mP, unique axis c", {5, 6, 7, 90, 90, 100}, Centring::P, 0.1f, 0, "mP", kIdentity, "mP"},
      {"mP, unique axis a: cyclic to b",
       {5, 6, 7, 100, 90, 90},
       Centring::P,
       0.1f,
       0,
       "mP",
       std::array<int, 9>{0, 0, 1, 1, 0, 0, 0, 1, 0},
       "mP"},
      // C2/c of Acta B39 281 in its I2/a setting (a' = a + c, b' = -b, c' = -c).
      {"I2/a: mC found as mC",
       {12.1871f, 6.603f, 10.259f, 90, 119.486f, 90},
       Centring::I,
       0.001f,
       2,
       "mC",
       kIdentity,
       "mI"},
      {"I2/a: the other mC",
       {12.1871f, 6.603f, 10.259f, 90, 119.486f, 90},
       Centring::I,
       0.001f,
       1,
       "mC",
       std::nullopt,
       ""},
      {"I2/a: hR",
       {12.1871f, 6.603f, 10.259f, 90, 119.486f, 90},
       Centring::I,
       0.001f,
       0,
       "hR",
       std::nullopt,
       ""},
      {"I2/a: aP of a centred input",
       {12.1871f, 6.603f, 10.259f, 90, 119.486f, 90},
       Centring::I,
       0.001f,
       3,
       "aP",
       std::nullopt,
       ""},
      {"A2/a, found as mI",
       {10.259f, 6.603f, 12.1871f, 90, 119.486f, 90},
       Centring::A,
       0.001f,
       0,
       "mI",
       kIdentity,
       "mA"},
      {"I112/b: unique axis c",
       {12.1871f, 10.259f, 6.603f, 90, 90, 119.486f},
       Centring::I,
       0.001f,
       2,
       "mC",
       kIdentity,
       "mI"},
      {"oC given as C, found as oB",
       {5, 8, 6, 90, 90, 90},
       Centring::C,
       0.001f,
       0,
       "oB",
       kIdentity,
       "oC"},
      {"oC given as C: its mC",
       {5, 8, 6, 90, 90, 90},
       Centring::C,
       0.001f,
       1,
       "mC",
       std::array<int, 9>{0, 0, 1, 1, 0, 0, 0, 1, 0},
       "mA"},
      {"oC given as C: its mP",
       {5, 8, 6, 90, 90, 90},
       Centring::C,
       0.001f,
       2,
       "mP",
       std::nullopt,
       ""},
      {"cF on primitive rhombohedral axes",
       {3.840f, 3.840f, 3.840f, 60, 60, 60},
       Centring::P,
       0.1f,
       0,
       "cF",
       std::nullopt,
       ""},
      {"cP within the criterion",
       {5.43f, 5.44f, 5.435f, 90.2f, 89.9f, 90.1f},
       Centring::P,
       0.1f,
       0,
       "cP",
       kIdentity,
       "cP"},
      {"cP within the criterion: its mC",
       {5.43f, 5.44f, 5.435f, 90.2f, 89.9f, 90.1f},
       Centring::P,
       0.1f,
       1,
       "mC",
       std::nullopt,
       ""},
      {"aP of a primitive input",
       {5, 6, 7, 80, 85, 95},
       Centring::P,
       0.1f,
       0,
       "aP",
       kIdentity,
       "aP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    settings.experimentalError = c.error;
    const auto screened = screenCell(c.cell, kNoSu, c.centring, std::nullopt, {}, settings);
    const std::vector<ClassificationResult>& results = screened.analysis.cells.front().results;
    ASSERT_GT(results.size(), c.level);
    const ClassificationResult& result = results[c.level];
    ASSERT_EQ(bravaisOf(result.system, result.centring), c.bravais);
    const std::optional<InputSetting> twin =
        inputSetting(valuesOf(c.cell, c.centring), c.centring, result, 1.0);
    ASSERT_EQ(twin.has_value(), c.matrix.has_value());
    if (!twin) continue;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j)
        EXPECT_EQ(twin->matrix(i, j), (*c.matrix)[static_cast<size_t>(3 * i + j)]) << i << j;
    }
    EXPECT_EQ(bravaisOf(result.system, twin->centring), c.twin);
    EXPECT_NE(result.transform, Matrix3::identity()) << "the standard result is in other axes";
    expectSameLattice(result, *twin);
    // The input relabelled: the same metric as the matrix gives.
    const Mat3 g = transformMetric(twin->matrix, metricOf(valuesOf(c.cell)));
    const Mat3 h = metricOf(twin->cell);
    for (size_t k = 0; k < 9; ++k) EXPECT_NEAR(g.e[k], h.e[k], 1e-9 * g.e[0]);
  }
}

// The deviations of the input setting's two-fold axes are those of the axes the analysis
// found: with the twin in the input's own axes, the largest is the result's figure of merit
// (as the screening recomputes it in double), and the criterion decides on it as the search
// does.
TEST(InputSetting, CriterionAgreesWithTheAxisSearch) {
  struct Case {
    const char* name;
    CellParameters cell;
    CrystalSystem system;
    int uniqueAxis;
  };
  const Case cases[] = {
      {"tetragonal, a and b 1.5 % apart",
       {4.0f, 4.06f, 6, 90, 90, 90},
       CrystalSystem::tetragonal,
       1},
      {"cubic", {5.43f, 5.44f, 5.435f, 90.2f, 89.9f, 90.1f}, CrystalSystem::cubic, 1},
      {"hexagonal", {3.01f, 2.99f, 5, 90.2f, 89.9f, 119.7f}, CrystalSystem::hexagonal, 1},
      {"orthorhombic", {7, 6, 5, 90.3f, 89.6f, 90.2f}, CrystalSystem::orthorhombic, 1},
      {"monoclinic, unique axis b", {5, 6, 7, 90.4f, 100, 89.8f}, CrystalSystem::monoclinic, 1},
      {"monoclinic, unique axis c", {5, 6, 7, 90.4f, 89.8f, 100}, CrystalSystem::monoclinic, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto screened = screenCell(c.cell, kNoSu);
    const ClassificationResult& result = screened.result(0);
    ASSERT_EQ(result.system, c.system);
    const Cell input = valuesOf(c.cell);
    const double deviation = largestDeviation(input, c.system, c.uniqueAxis);
    // The screening's deviations of the axes the result uses, in double from the input cell
    // (the core's figure of merit, in single precision, is within about 0.01 degree of it).
    double fom = 0;
    for (const AxisScreening& axis : screened.cell().results.front().axes)
      fom = std::max(fom, axis.delta);
    EXPECT_NEAR(deviation, fom, 1e-9);
    EXPECT_NEAR(deviation, result.figureOfMerit, 0.01);
    EXPECT_GT(deviation, 0.05);
    const std::optional<InputSetting> twin =
        inputSetting(input, Centring::P, result, deviation + 1e-6);
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->matrix(0, 0) + twin->matrix(1, 1) + twin->matrix(2, 2), 3) << "identity";
    EXPECT_EQ(twin->uniqueAxis, c.uniqueAxis);
    EXPECT_FALSE(inputSetting(input, Centring::P, result, deviation - 1e-6));
  }
}

// In a cell loop only the stored matrices that keep the input's lattice (determinant 1) can
// give results in the input's setting; a super-cell is another lattice.
TEST(InputSetting, OnlyTheInputsOwnLatticeInACellLoop) {
  for (CellLoop loop : {CellLoop::super, CellLoop::sub}) {
    SCOPED_TRACE(loop == CellLoop::super ? "super" : "sub");
    Settings settings;
    settings.loop = loop;
    settings.determinantLimit = 2;
    const CellParameters cell{5.431f, 5.431f, 5.431f, 90, 90, 90};
    const auto screened = screenCell(cell, kNoSu, Centring::P, std::nullopt, {}, settings);
    int twins = 0;
    for (const CellAnalysis& analysis : screened.analysis.cells) {
      for (const ClassificationResult& result : analysis.results) {
        const std::optional<InputSetting> twin =
            inputSetting(valuesOf(cell), Centring::P, result, settings.axisCriterion);
        if (!twin) continue;
        ++twins;
        EXPECT_EQ(analysis.determinantClass, 1) << "stored matrix " << analysis.storedMatrix;
        expectSameLattice(result, *twin);
      }
    }
    EXPECT_GT(twins, 0);
  }
}

TEST(InputSetting, NoneForAUserMatrix) {
  const CellParameters cell{5.431f, 5.431f, 5.431f, 90, 90, 90};
  const auto screened = screenCell(cell, kNoSu);
  EXPECT_FALSE(inputSetting(valuesOf(cell), Centring::X, screened.result(0), 1.0));
}

// Random conventional cells of every system, turned to random axes of the 24 rotations of the
// coordinate frame (a fixed seed) and perturbed within the criterion: the first result is
// found in the input's axes, and the twin's cell has the system's form.
TEST(InputSetting, RandomRelabelledConventionalCells) {
  std::mt19937_64 random(20261220);
  // Edges apart by a fifth at least and a monoclinic angle of 95 to 99 degrees, so that no
  // cell is near a higher symmetry than its own.
  std::uniform_real_distribution<double> first(4, 5), second(6, 7.5), third(9, 11);
  std::uniform_real_distribution<double> angle(95, 99), noise(-0.05, 0.05);
  struct Form {
    CrystalSystem system;
    Centring centring;
  };
  const Form forms[] = {
      {CrystalSystem::cubic, Centring::P},        {CrystalSystem::cubic, Centring::I},
      {CrystalSystem::tetragonal, Centring::P},   {CrystalSystem::tetragonal, Centring::I},
      {CrystalSystem::orthorhombic, Centring::P}, {CrystalSystem::orthorhombic, Centring::F},
      {CrystalSystem::monoclinic, Centring::P},   {CrystalSystem::monoclinic, Centring::C},
      {CrystalSystem::hexagonal, Centring::P}};
  for (const Form& form : forms) {
    for (int n = 0; n < 8; ++n) {
      Cell ideal{first(random), second(random), third(random), 90, 90, 90};
      if (form.system == CrystalSystem::cubic) ideal[1] = ideal[2] = ideal[0];
      if (form.system == CrystalSystem::tetragonal) ideal[1] = ideal[0];
      if (form.system == CrystalSystem::hexagonal) ideal[1] = ideal[0], ideal[5] = 120;
      if (form.system == CrystalSystem::monoclinic) ideal[4] = angle(random);
      // Relabelled by a random rotation of the frame (axes permuted, two of them reversed or
      // none): the centring letter moves with the axes.
      std::array<int, 3> axis{0, 1, 2};
      std::shuffle(axis.begin(), axis.end(), random);
      const bool odd = (axis[0] > axis[1]) + (axis[0] > axis[2]) + (axis[1] > axis[2]) == 1 ||
                       (axis[0] > axis[1]) + (axis[0] > axis[2]) + (axis[1] > axis[2]) == 3;
      Cell cell{};
      std::array<int, 3> sign{1, 1, odd ? -1 : 1};
      if (random() % 2 != 0) sign[0] = -sign[0], sign[1] = -sign[1];
      for (size_t i = 0; i < 3; ++i)
        cell[i] = ideal[static_cast<size_t>(axis[i])] + noise(random) * 0.1;
      for (size_t i = 0; i < 3; ++i) {
        const size_t j = (i + 1) % 3, k = (i + 2) % 3;
        const double a = ideal[3 + static_cast<size_t>(axis[i])];
        cell[3 + i] = (sign[j] * sign[k] > 0 ? a : 180 - a) + noise(random);
      }
      Centring centring = form.centring;
      if (centring == Centring::C) {
        constexpr Centring kFace[] = {Centring::A, Centring::B, Centring::C};
        // The C face (a, b) of the ideal cell is the face of the relabelled axes at axis[.]
        // = 2's position.
        for (size_t i = 0; i < 3; ++i) {
          if (axis[i] == 2) centring = kFace[i];
        }
      }
      const CellParameters given{static_cast<float>(cell[0]), static_cast<float>(cell[1]),
                                 static_cast<float>(cell[2]), static_cast<float>(cell[3]),
                                 static_cast<float>(cell[4]), static_cast<float>(cell[5])};
      SCOPED_TRACE(::testing::Message()
                   << bravaisOf(form.system, form.centring) << " " << given.a << " " << given.b
                   << " " << given.c << " " << given.alpha << " " << given.beta << " "
                   << given.gamma << " " << centringLetter(centring));
      const auto screened = screenCell(given, kNoSu, centring);
      const ClassificationResult& result = screened.result(0);
      ASSERT_EQ(result.system, form.system);
      const std::optional<InputSetting> twin = inputSetting(valuesOf(given), centring, result, 1.0);
      ASSERT_TRUE(twin);
      expectSameLattice(result, *twin);
      const Cell& t = twin->cell;
      const Cell shape = idealCell(form.system, t, twin->uniqueAxis);
      for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(t[k], shape[k], 0.01) << k;
      for (size_t k = 3; k < 6; ++k) EXPECT_NEAR(t[k], shape[k], 0.06) << k;
    }
  }
}

TEST(IdealCell, ConstraintsOfEachSystemByHand) {
  struct Case {
    CrystalSystem system;
    int uniqueAxis;
    Cell cell, ideal;
  };
  const Case cases[] = {
      {CrystalSystem::cubic,
       1,
       {5.43, 5.44, 5.435, 90.2, 89.9, 90.1},
       {5.435, 5.435, 5.435, 90, 90, 90}},
      {CrystalSystem::tetragonal, 1, {4.0, 4.06, 6, 90.3, 89.8, 90.1}, {4.03, 4.03, 6, 90, 90, 90}},
      {CrystalSystem::hexagonal, 1, {3.01, 2.99, 5, 90.2, 89.9, 119.7}, {3, 3, 5, 90, 90, 120}},
      {CrystalSystem::trigonal,
       1,
       {6.6, 6.61, 28.5, 90.1, 89.9, 120.1},
       {6.605, 6.605, 28.5, 90, 90, 120}},
      {CrystalSystem::orthorhombic, 1, {7, 6, 5, 90.1, 89.9, 90.05}, {7, 6, 5, 90, 90, 90}},
      {CrystalSystem::monoclinic, 1, {5, 6, 7, 90.2, 100, 89.9}, {5, 6, 7, 90, 100, 90}},
      {CrystalSystem::monoclinic, 2, {5, 6, 7, 90.2, 89.9, 100}, {5, 6, 7, 90, 90, 100}},
      {CrystalSystem::triclinic, 1, {5, 6, 7, 80, 85, 95}, {5, 6, 7, 80, 85, 95}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(systemName(c.system));
    const Cell ideal = idealCell(c.system, c.cell, c.uniqueAxis);
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(ideal[k], c.ideal[k], 1e-12) << k;
  }
}

// The standard result's cell recomputed in double from the input through its matrix is the
// core's conventional cell (in single precision); a matrix that only relabels the axes gives
// the input's values exactly.
TEST(IdealCell, CellThroughTheResultsMatrix) {
  struct Case {
    CellParameters cell;
    Centring centring;
  };
  const Case cases[] = {
      {{11.432f, 6.603f, 10.259f, 90, 111.88f, 90}, Centring::C},
      {{3.840f, 3.840f, 3.840f, 60, 60, 60}, Centring::P},
      {{5.43f, 5.44f, 5.435f, 90.2f, 89.9f, 90.1f}, Centring::P},
      {{12.1871f, 6.603f, 10.259f, 90, 119.486f, 90}, Centring::I},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.experimentalError = 0;
    const auto screened = screenCell(c.cell, kNoSu, c.centring, std::nullopt, {}, settings);
    for (const ClassificationResult& result : screened.analysis.cells.front().results) {
      SCOPED_TRACE(::testing::Message()
                   << c.cell.a << " " << bravaisOf(result.system, result.centring));
      const Cell cell = cellThrough(valuesOf(c.cell), fromCore(result.transform));
      const std::array<float, 6> core{result.cell.a,     result.cell.b,    result.cell.c,
                                      result.cell.alpha, result.cell.beta, result.cell.gamma};
      for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(cell[k], core[k], 2e-3) << k;
    }
  }
  const Cell silicon = valuesOf({5.431f, 5.431f, 5.431f, 90, 90, 90});
  Mat3 turn;  // (0 -1 0 / 1 0 0 / 0 0 1), the standard matrix of a cP input
  turn(0, 1) = -1;
  turn(1, 0) = turn(2, 2) = 1;
  EXPECT_EQ(cellThrough(silicon, turn), silicon);
  Mat3 reverse;  // (-1 0 0 / 0 1 0 / 0 0 -1): a and c both reversed keep beta
  reverse(0, 0) = reverse(2, 2) = -1;
  reverse(1, 1) = 1;
  const Cell monoclinic{5, 6, 7, 90, 100, 90};
  EXPECT_EQ(cellThrough(monoclinic, reverse), monoclinic);
  Mat3 flip;  // (1 0 0 / 0 -1 0 / 0 0 -1): alpha kept, beta and gamma their supplements
  flip(0, 0) = 1;
  flip(1, 1) = flip(2, 2) = -1;
  EXPECT_EQ(cellThrough({5, 6, 7, 80, 85, 95}, flip), (Cell{5, 6, 7, 80, 95, 85}));
}

}  // namespace
}  // namespace durnix::screening
