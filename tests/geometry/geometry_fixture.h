// Shared set-up of the geometry tests: a loaded state on an in-memory console.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "console/console.h"
#include "console/memory_terminal.h"
#include "state/program_state.h"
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

// The state as the run loop has it after start-up: tables loaded, identity cell loop,
// lattice P, a clean screen in colour 7.
struct GeometrySession {
  GeometrySession() {
    state.degToRad = stored(std::atan(1.0) / 45.0);
    loadTables(state, console);
    console.setColour(7);
    console.clear();
    state.loopIndex = kIdentityMatrix;
    state.latticeIndex = 1;
  }

  MemoryTerminal terminal;
  Console console{terminal};
  ProgramState state;
};

class GeometryTest : public ::testing::Test, protected GeometrySession {};

}  // namespace durnix::testing
