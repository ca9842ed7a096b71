// Shared value types: cells, 3x3 matrices, lattice rows, axis records, results.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/numbers.h"

namespace durnix {

// Six cell parameters: a, b, c in Angstrom; alpha (b,c), beta (a,c), gamma (a,b) in degrees.
struct CellParameters {
  float a = 0, b = 0, c = 0;
  float alpha = 0, beta = 0, gamma = 0;
};

// A 3x3 array of reals indexed 1..3 in both indices: (i, j) is row i, column j.
//
// The convention of every transformation matrix of the program: row i holds the
// coefficients of the i-th new basis vector in terms of the old ones. Applying P and then Q
// is the product Q.P (`Q.multiply(P)`), and a metric transforms as G' = M.G.M^T.
struct Matrix3 {
  std::array<float, 9> element{};

  float& operator()(int i, int j) { return element[static_cast<size_t>(3 * (i - 1) + (j - 1))]; }
  float operator()(int i, int j) const {
    return element[static_cast<size_t>(3 * (i - 1) + (j - 1))];
  }
  static Matrix3 identity() {
    Matrix3 m;
    m(1, 1) = m(2, 2) = m(3, 3) = 1;
    return m;
  }

  // this . q, each element summed over k = 1..3 in double and stored in single precision.
  Matrix3 multiply(const Matrix3& q) const {
    Matrix3 product;
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        double sum = 0;
        for (int k = 1; k <= 3; ++k) sum += static_cast<double>((*this)(i, k)) * q(k, j);
        product(i, j) = stored(sum);
      }
    }
    return product;
  }

  Matrix3 transpose() const {
    Matrix3 t;
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) t(i, j) = (*this)(j, i);
    }
    return t;
  }

  // The determinant in double, expanded along the first row.
  double determinant() const {
    auto e = [&](int i, int j) { return static_cast<double>((*this)(i, j)); };
    return e(1, 1) * (e(2, 2) * e(3, 3) - e(2, 3) * e(3, 2)) -
           e(1, 2) * (e(2, 1) * e(3, 3) - e(2, 3) * e(3, 1)) +
           e(1, 3) * (e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1));
  }

  // The inverse by cofactors, each element stored; empty when the determinant is 0.
  std::optional<Matrix3> inverse() const {
    auto e = [&](int i, int j) { return static_cast<double>((*this)(i, j)); };
    auto cofactor = [&](int i, int j) {
      const int r1 = i == 1 ? 2 : 1, r2 = i == 3 ? 2 : 3;
      const int c1 = j == 1 ? 2 : 1, c2 = j == 3 ? 2 : 3;
      const double minor = e(r1, c1) * e(r2, c2) - e(r1, c2) * e(r2, c1);
      return (i + j) % 2 == 0 ? minor : -minor;
    };
    const double det = determinant();
    if (det == 0) return std::nullopt;
    Matrix3 m;
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) m(i, j) = stored(cofactor(j, i) / det);
    }
    return m;
  }

  friend bool operator==(const Matrix3&, const Matrix3&) = default;
};

// G(i, j) = a_i . a_j in Angstrom squared; all nine elements are stored.
using MetricTensor = Matrix3;
using TransformMatrix = Matrix3;

// Table matrices 1..128; slot 0 is not used.
using CellMatrixTable = std::array<TransformMatrix, 129>;

// One lattice row: integer indices (u, v, w).
using LatticeRow = std::array<int16_t, 3>;
// Rows 1..37; slot 0 is not used.
using LatticeRowList = std::array<LatticeRow, 38>;
// Letters 1..16; slot 0 is not used.
using LatticeLetters = std::array<std::string, 17>;

// One found two-fold axis: a direct lattice row and a reciprocal row whose directions agree.
//  A record made with `TwoFoldAxis{}` is all zeros; a bare `TwoFoldAxis axis;` is left
//  uninitialised, so that the axis search's hundred slots cost nothing until they are used.
//  The members are stored reals in this order; the axis sort exchanges all but `angles`.
struct TwoFoldAxis {
  std::array<float, 3> direct;      // the direct row u v w
  std::array<float, 3> unitVector;  // its Cartesian unit vector
  float deviation;                  // degrees between the direct and the reciprocal row
  float length;                     // length of the direct row, Angstrom
  float indexProduct;               // |u h + v k + w l|: 1 or 2
  std::array<float, 3> reciprocal;  // the reciprocal row h k l
  float partners;                   // number of other axes within the criterion of 90 degrees
  std::array<float, 9> angles;      // folded angles (90..180) to axes 1..9 in use; 0 to itself
};

// Axis slots 1..100; slot 0 is not used.
using AxisList = std::array<TwoFoldAxis, 101>;

// The centring of a cell as entered. R is the rhombohedral lattice in the obverse setting on
// hexagonal axes (on rhombohedral axes it is P); X means "transformed by the user matrix".
enum class Centring : int16_t { P = 1, I = 2, R = 3, F = 4, A = 5, B = 6, C = 7, X = 8 };

// Crystal systems as the classification names them; trigonal is the rhombohedral lattice.
enum class CrystalSystem : int16_t {
  triclinic,
  monoclinic,
  orthorhombic,
  tetragonal,
  trigonal,
  hexagonal,
  cubic,
};

// "metrically" symmetric when the figure of merit is within the experimental error.
enum class Verdict : int16_t { metric, pseudo };

// One step of the Krivy-Gruber reduction as debug mode shows it: the step number (1..8), the
// six parameters in units of 0.01 A^2 and the accumulated transformation.
struct ReductionStep {
  int step;
  std::array<float, 6> parameters;  // A, B, C, xi, eta, zeta
  TransformMatrix transform;
};

// One result of the descent.
struct ClassificationResult {
  CrystalSystem system;
  Centring centring;          // P, A, B, C, I, R or F
  CellParameters cell;        // the conventional cell
  float volume;               // its volume, -1 when impossible
  TransformMatrix transform;  // rows: the conventional axes in terms of the input axes
  // transform^-1; the screen shows it transposed, as the coordinate transformation
  // (x', y', z') = inverse^T (x, y, z). Left as the reduction matrix when transform is singular.
  TransformMatrix inverse;
  float figureOfMerit;  // degrees: the largest deviation of the axes in use
  Verdict verdict;
  std::vector<TwoFoldAxis> axes;  // the axes in use (1..9), with their angles
  TransformMatrix axisMatrix;     // the conventional axes in terms of the reduced axes
  Matrix3 axisUnitVectors;        // their Cartesian unit vectors, as the pass left them
};

// One built-in test record, numbers as their decimal texts: the label, the input cell
// (a, b, c, alpha, beta, gamma) and lattice index, the expected conventional cell, crystal
// system letter and lattice index.
struct TestDataSet {
  const char* label;
  std::array<const char*, 6> cell;
  int latticeIndex;
  std::array<const char*, 6> expected;
  const char* systemLetter;
  int expectedLatticeIndex;
};

}  // namespace durnix
