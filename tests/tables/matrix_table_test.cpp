// The stored cell matrices and the lattice rows. The console program's copies of them, its
// lattice letters and symbol lookup are tested with the console program
// (tests/driver/core_screens_test.cpp).
#include "tables/matrix_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace durnix {
namespace {

double determinant(const Matrix3& m) {
  auto e = [&](int i, int j) { return static_cast<double>(m(i, j)); };
  return e(1, 1) * (e(2, 2) * e(3, 3) - e(2, 3) * e(3, 2)) -
         e(1, 2) * (e(2, 1) * e(3, 3) - e(2, 3) * e(3, 1)) +
         e(1, 3) * (e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1));
}

class LoadedTables : public testing::Test {
 protected:
  static const TransformMatrix& matrix(int n) { return storedMatrix(n); }
};

TEST_F(LoadedTables, DeterminantsByClass) {
  struct Case {
    int first, last;
    double determinant;
  } cases[] = {
      {16, 16, 1},   {17, 23, 2},       {24, 36, 3},      {37, 71, 4},       {72, 72, 1},
      {73, 79, 0.5}, {80, 88, 0.33333}, {89, 89, 0.3333}, {90, 92, 0.33333}, {93, 127, 0.25},
  };
  for (const Case& c : cases) {
    for (int n = c.first; n <= c.last; ++n) {
      // The entries are single-precision values of decimals; products of up to three of
      // them carry a relative error of a few parts in 10^7.
      EXPECT_NEAR(determinant(matrix(n)), c.determinant, 1e-6) << "matrix " << n;
    }
  }
}

TEST_F(LoadedTables, IdentityMatricesAndZeroTemplates) {
  for (int n : {5, 6, 7, 9, 16, 72}) EXPECT_EQ(matrix(n), Matrix3::identity()) << n;
  for (int n : {3, 4}) EXPECT_EQ(matrix(n), Matrix3{}) << n;
  EXPECT_EQ(matrix(0), Matrix3{}) << "slot 0 is not used";
}

TEST_F(LoadedTables, EveryEntryIsItsDecimalTextInSinglePrecision) {
  for (int n = 1; n <= 127; ++n) {
    const char* const* text = storedMatrixText(n);
    for (int k = 0; k < 9; ++k) {
      EXPECT_EQ(matrix(n)(k / 3 + 1, k % 3 + 1), std::strtof(text[k], nullptr))
          << "matrix " << n << " entry " << k + 1 << " \"" << text[k] << '"';
    }
  }
}

TEST_F(LoadedTables, StoredDecimalsAreConvertedToSinglePrecision) {
  EXPECT_EQ(matrix(89)(2, 2), 0.3333f);
  EXPECT_EQ(matrix(92)(1, 1), 0.33333f);
  EXPECT_EQ(matrix(82)(3, 2), -0.66667f);
  EXPECT_EQ(matrix(11)(1, 1), 0.666667f);
  EXPECT_EQ(matrix(11)(3, 2), -0.666667f);
  // Rows act on the basis: row 3 of step matrix 8 is a + b + c.
  EXPECT_EQ(matrix(8)(3, 1), 1.0f);
  EXPECT_EQ(matrix(8)(1, 3), 0.0f);
}

TEST_F(LoadedTables, ReductionStepMatricesKeepTheVolume) {
  for (int n : {1, 2, 8}) EXPECT_EQ(determinant(matrix(n)), 1.0) << "matrix " << n;
}

// The centring translations of each lattice, in fractions of the conventional axes.
struct CentringCase {
  const char* letter;
  int matrix;
  std::vector<std::array<double, 3>> translations;  // besides (0, 0, 0)
};

TEST_F(LoadedTables, CentringMatricesSpanThePrimitiveLattice) {
  constexpr double third = 1.0 / 3.0;
  const CentringCase centrings[] = {
      {"P", 9, {}},
      {"I", 10, {{0.5, 0.5, 0.5}}},
      {"R", 11, {{2 * third, third, third}, {third, 2 * third, 2 * third}}},
      {"F", 12, {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}}},
      {"A", 13, {{0, 0.5, 0.5}}},
      {"B", 14, {{0.5, 0, 0.5}}},
      {"C", 15, {{0.5, 0.5, 0}}},
  };
  // Thirds are stored with six decimals.
  constexpr double tolerance = 1e-5;
  auto isLatticeVector = [&](const CentringCase& c, const std::array<double, 3>& v) {
    auto matches = [&](const std::array<double, 3>& t) {
      for (size_t k = 0; k < 3; ++k) {
        const double d = v[k] - t[k];
        if (std::fabs(d - std::round(d)) > tolerance) return false;
      }
      return true;
    };
    if (matches({0, 0, 0})) return true;
    for (const auto& t : c.translations) {
      if (matches(t)) return true;
    }
    return false;
  };
  for (const CentringCase& c : centrings) {
    SCOPED_TRACE(c.letter);
    const TransformMatrix& m = matrix(c.matrix);
    // The primitive cell holds one lattice point, the centred cell 1 + translations.
    EXPECT_NEAR(determinant(m), 1.0 / static_cast<double>(1 + c.translations.size()), tolerance);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_TRUE(isLatticeVector(c, {m(i, 1), m(i, 2), m(i, 3)})) << "row " << i;
    }
  }
}

TEST_F(LoadedTables, CentringMatricesReduceTheCellVolume) {
  // A general cell: the volume of the transformed metric M.G.M^T over the volume of G.
  const double a = 7.1, b = 8.3, c = 9.7;
  const double cosAlpha = std::cos(1.6), cosBeta = std::cos(1.8), cosGamma = std::cos(1.9);
  const double g[3][3] = {{a * a, a * b * cosGamma, a * c * cosBeta},
                          {a * b * cosGamma, b * b, b * c * cosAlpha},
                          {a * c * cosBeta, b * c * cosAlpha, c * c}};
  auto volume = [&](const Matrix3& m) {
    Matrix3 transformed;
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        double sum = 0;
        for (int k = 1; k <= 3; ++k) {
          for (int l = 1; l <= 3; ++l) sum += m(i, k) * g[k - 1][l - 1] * m(j, l);
        }
        transformed(i, j) = static_cast<float>(sum);
      }
    }
    return std::sqrt(determinant(transformed));
  };
  struct Case {
    const char* letter;
    int matrix;
    double ratio;
  } cases[] = {{"I", 10, 0.5}, {"F", 12, 0.25}, {"R", 11, 1.0 / 3.0}};
  const double full = volume(Matrix3::identity());
  for (const Case& k : cases) {
    EXPECT_NEAR(volume(matrix(k.matrix)) / full, k.ratio, 1e-5) << k.letter;
  }
}

// Two integer bases of the same determinant span the same sublattice exactly when
// S1.adj(S2) is divisible by the determinant.
bool sameSublattice(const Matrix3& s1, const Matrix3& s2, long det) {
  auto entry = [](const Matrix3& m, int i, int j) { return std::lround(m(i, j)); };
  auto cofactor = [&](const Matrix3& m, int i, int j) {
    const int i1 = i % 3 + 1, i2 = (i + 1) % 3 + 1, j1 = j % 3 + 1, j2 = (j + 1) % 3 + 1;
    return entry(m, i1, j1) * entry(m, i2, j2) - entry(m, i1, j2) * entry(m, i2, j1);
  };
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      long sum = 0;  // (S1 . adj(S2))(i, j), adj(S2)(k, j) = cofactor of S2 at (j, k)
      for (int k = 1; k <= 3; ++k) sum += entry(s1, i, k) * cofactor(s2, j, k);
      if (sum % det != 0) return false;
    }
  }
  return true;
}

TEST_F(LoadedTables, SuperCellMatricesAreAllSublatticesOfTheirIndex) {
  // Z^3 has exactly 7 sublattices of index 2, 13 of index 3 and 35 of index 4: each class
  // holds integer matrices that span different sublattices, so together they are all of them.
  struct Case {
    int first, last;
    long det;
  } cases[] = {{17, 23, 2}, {24, 36, 3}, {37, 71, 4}};
  for (const Case& c : cases) {
    for (int n = c.first; n <= c.last; ++n) {
      for (float e : matrix(n).element) EXPECT_EQ(e, std::round(e)) << "matrix " << n;
      for (int other = c.first; other < n; ++other) {
        EXPECT_FALSE(sameSublattice(matrix(n), matrix(other), c.det))
            << "matrices " << other << " and " << n;
      }
    }
  }
}

TEST_F(LoadedTables, LatticeRowsAreTheShortPrimitiveRowsInLexicographicOrder) {
  std::vector<LatticeRow> expected;
  for (int u = -2; u <= 2; ++u) {
    for (int v = -2; v <= 2; ++v) {
      for (int w = -2; w <= 2; ++w) {
        const int first = u != 0 ? u : v != 0 ? v : w;
        if (first <= 0) continue;
        if (std::gcd(std::gcd(u, v), w) != 1) continue;
        if (std::abs(u) + std::abs(v) + std::abs(w) > 4) continue;
        expected.push_back(
            {static_cast<int16_t>(u), static_cast<int16_t>(v), static_cast<int16_t>(w)});
      }
    }
  }
  ASSERT_EQ(expected.size(), 37u);
  const std::vector<LatticeRow> loaded(tableLatticeRows().begin() + 1, tableLatticeRows().end());
  EXPECT_EQ(loaded, expected);
}

}  // namespace
}  // namespace durnix
