// Shared set-up of the geometry tests: a fresh working record of the analysis core.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "analysis/analysis.h"
#include "analysis/analysis_state.h"
#include "tables/matrix_table.h"

namespace durnix::testing {

// A matrix from its nine elements, row by row.
inline Matrix3 matrixOf(const std::array<double, 9>& rows) {
  Matrix3 m;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) m(i, j) = stored(rows[static_cast<size_t>(3 * (i - 1) + j - 1)]);
  }
  return m;
}

inline CellParameters cellOf(double a, double b, double c, double alpha, double beta,
                             double gamma) {
  return CellParameters{stored(a),     stored(b),    stored(c),
                        stored(alpha), stored(beta), stored(gamma)};
}

// The record as an analysis starts it: identity cell loop, lattice P, the lattice rows in
// table order, and a CellAnalysis that receives what the core records.
struct GeometrySession {
  GeometrySession() {
    state.loopIndex = kIdentityMatrix;
    state.latticeIndex = 1;
    state.latticeRows = tableLatticeRows();
    state.record = &record;
  }
  GeometrySession(const GeometrySession&) = delete;
  GeometrySession& operator=(const GeometrySession&) = delete;

  AnalysisState state{};
  CellAnalysis record;
};

class GeometryTest : public ::testing::Test, protected GeometrySession {};

}  // namespace durnix::testing
