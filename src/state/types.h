// Shared value types: cells, 3x3 matrices, lattice rows, axis records.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace durnix {

// Six cell parameters: a, b, c in Angstrom; alpha (b,c), beta (a,c), gamma (a,b) in degrees.
struct CellParameters {
  float a = 0, b = 0, c = 0;
  float alpha = 0, beta = 0, gamma = 0;
};

// A 3x3 array of reals indexed 1..3 in both indices: (i, j) is row i, column j.
//
// Used for transformation matrices in the convention of the cell matrix table: row i holds
// the coefficients of the i-th new basis vector in terms of the old ones, so applying P and
// then Q is the product Q.P, and a metric transforms as G' = M.G.M^T.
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

// One found two-fold axis: 22 numbered real fields, addressed by their numbers 1..22.
//  1-3 direct row u v w; 4-6 its Cartesian unit vector; 7 deviation angle (degrees);
//  8 length of the direct row; 9 index product; 10-12 reciprocal row h k l;
//  13 perpendicular-partner count (also a sort key); 14-22 angles to axes 1..9.
//  A record made with `TwoFoldAxis{}` is all zeros; a bare `TwoFoldAxis axis;` is left
//  uninitialised, so that the axis search's hundred slots cost nothing until they are used.
struct TwoFoldAxis {
  std::array<float, 23> field;
  float& operator[](int n) { return field[static_cast<size_t>(n)]; }
  float operator[](int n) const { return field[static_cast<size_t>(n)]; }
};

// Axis slots 1..100; slot 0 is not used.
using AxisList = std::array<TwoFoldAxis, 101>;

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
