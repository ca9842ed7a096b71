// Crystal system and conventional axes from the number and angles of the two-fold axes.
#include "symmetry/classification.h"

#include <cmath>

#include "symmetry/conventional_cell.h"

namespace durnix {
namespace {

// Row `row` of axisMatrix := the direct row of axis j; of axisUnitVectors := its unit vector.
void takeAxisRow(AnalysisState& state, int row, int j) {
  const TwoFoldAxis& axis = state.axisList[static_cast<size_t>(j)];
  for (int c = 1; c <= 3; ++c) {
    state.axisMatrix()(row, c) = axis.direct[static_cast<size_t>(c - 1)];
    state.axisUnitVectors(row, c) = axis.unitVector[static_cast<size_t>(c - 1)];
  }
}

void negateRow(Matrix3& m, int row) {
  for (int c = 1; c <= 3; ++c) m(row, c) = -m(row, c);
}

double rowDot(const Matrix3& m, int r1, int r2) {
  double sum = 0;
  for (int c = 1; c <= 3; ++c) sum += static_cast<double>(m(r1, c)) * m(r2, c);
  return sum;
}

void classifyCubic(AnalysisState& state) {
  int fourFold = 0;
  for (int j = 1; j <= 9; ++j) {
    if (state.axisList[static_cast<size_t>(j)].partners != 4) continue;
    ++fourFold;
    if (fourFold <= 3) takeAxisRow(state, fourFold, j);
  }
  if (fourFold != 3) return;
  if (axisMatrixDeterminant(state) <= 0) negateRow(state.axisMatrix(), 3);
  completeResult(state);
}

void classifyTrigonal(AnalysisState& state) {
  Matrix3& m = state.axisMatrix();
  Matrix3& u = state.axisUnitVectors;
  takeAxisRow(state, 1, 1);
  takeAxisRow(state, 2, 3);
  if (rowDot(u, 1, 2) >= 0) {
    negateRow(m, 2);
    negateRow(u, 2);
  }
  // n = u1 x u2 lies along the three-fold axis; its fractional components give c'.
  const double nx = static_cast<double>(u(1, 2)) * u(2, 3) - static_cast<double>(u(1, 3)) * u(2, 2);
  const double ny = static_cast<double>(u(1, 3)) * u(2, 1) - static_cast<double>(u(1, 1)) * u(2, 3);
  const double nz = static_cast<double>(u(1, 1)) * u(2, 2) - static_cast<double>(u(1, 2)) * u(2, 1);
  const Matrix3& f = state.fracMatrix;
  m(3, 1) = stored(f(1, 1) * nx);
  m(3, 2) = stored(f(2, 1) * nx + f(2, 2) * ny);
  m(3, 3) = stored(f(3, 1) * nx + f(3, 2) * ny + f(3, 3) * nz);
  // Scaled so that the hexagonal cell has three times the volume of the reduced cell.
  const double det = axisMatrixDeterminant(state);
  for (int c = 1; c <= 3; ++c) m(3, c) = stored(std::nearbyint(3.0 * m(3, c) / det));
  // Obverse setting: (2/3, 1/3, 1/3) must be a lattice translation; a rotation by 180
  // degrees about c' turns the reverse setting into the obverse one.
  auto obverse = [&] { return centringResidue(state, {2, 1, 1}, 3) == 0; };
  if (!obverse()) {
    negateRow(m, 1);
    negateRow(m, 2);
    if (!obverse()) return;  // neither setting is obverse: no result
  }
  completeResult(state);
}

void classifyMonoclinic(AnalysisState& state) {
  Matrix3& m = state.axisMatrix();
  Matrix3& u = state.axisUnitVectors;
  const TwoFoldAxis& axis = state.axisList[static_cast<size_t>(state.axisCount)];
  for (int c = 1; c <= 3; ++c) m(2, c) = axis.direct[static_cast<size_t>(c - 1)];
  // a' and c': the shortest and second shortest rows perpendicular to b' within the
  // criterion; between rows of equal length the earlier one in the list wins.
  const double sine = std::cos((90.0 - state.activeCriterion) * state.degToRad);
  float best = 999, second = 999;
  auto setRow = [&](int row, size_t i) {
    const auto& g = state.rowGeometry[i];
    for (int c = 1; c <= 3; ++c) {
      m(row, c) = stored(state.latticeRows[i][static_cast<size_t>(c - 1)]);
      u(row, c) = g[static_cast<size_t>(6 + c)];
    }
  };
  for (size_t i = 1; i <= 37; ++i) {
    const float length = state.rowLength[i];
    const auto& g = state.rowGeometry[i];
    const double cosine = (static_cast<double>(axis.unitVector[0]) * g[7] +
                           static_cast<double>(axis.unitVector[1]) * g[8] +
                           static_cast<double>(axis.unitVector[2]) * g[9]) /
                          length;
    if (std::fabs(cosine) > sine) continue;
    if (length < best) {
      second = best;
      if (best < 999) {
        for (int c = 1; c <= 3; ++c) {
          m(3, c) = m(1, c);
          u(3, c) = u(1, c);
        }
      }
      setRow(1, i);
      best = length;
    } else if (length < second) {
      setRow(3, i);
      second = length;
    }
  }
  if (rowDot(u, 1, 3) >= 0) negateRow(m, 3);  // beta' of 90 degrees or more
  if (axisMatrixDeterminant(state) <= 0) negateRow(m, 2);
  completeResult(state);
}

}  // namespace

double axisMatrixDeterminant(const AnalysisState& state) {
  return state.axisMatrix().determinant();
}

void setAxesByAngle(AnalysisState& state, double characteristicAngle) {
  const double criterion = state.activeCriterion;
  const double cosLow = std::cos((characteristicAngle - criterion) * state.degToRad);
  const double cosHigh = std::cos((characteristicAngle + criterion) * state.degToRad);
  const int n = state.axisCount;
  int secondary = 0;
  for (int j = 1; j <= n; ++j) {
    const double partners = state.axisList[static_cast<size_t>(j)].partners;
    if (partners != 2 && partners != n - 1) {
      state.figureOfMerit = state.activeCriterion;
      return;
    }
    int row = 0;
    if (n == 3) {
      row = j;
    } else if (partners == n - 1) {
      row = 3;  // the principal axis, perpendicular to all others
    } else if (++secondary <= 2) {
      row = secondary;
    }
    if (row > 0) takeAxisRow(state, row, j);
  }
  double d = rowDot(state.axisUnitVectors, 1, 2);
  if (d >= 0) {
    negateRow(state.axisMatrix(), 2);
    d = -d;
  }
  if (d < cosHigh || d > cosLow) {
    state.figureOfMerit = state.activeCriterion;
    return;
  }
  if (axisMatrixDeterminant(state) <= 0) negateRow(state.axisMatrix(), 3);
  completeResult(state);
}

void classifyAxes(AnalysisState& state) {
  const int n = state.axisCount;
  const double criterion = state.activeCriterion;
  state.latticeText = Centring::P;
  switch (n) {
    case 9:
      state.system = CrystalSystem::cubic;
      classifyCubic(state);
      return;
    case 7:
      state.system = CrystalSystem::hexagonal;
      setAxesByAngle(state, 120);
      return;
    case 5:
      state.system = CrystalSystem::tetragonal;
      setAxesByAngle(state, 90);
      return;
    case 3:
      if (state.maxAxisAngle > 120 + criterion || state.minAxisAngle < 120 - criterion) {
        state.system = CrystalSystem::orthorhombic;
        setAxesByAngle(state, 90);
      } else {
        state.system = CrystalSystem::trigonal;
        classifyTrigonal(state);
      }
      return;
    case 1:
    case 2:
      state.system = CrystalSystem::monoclinic;
      classifyMonoclinic(state);
      return;
    case 0:
      state.system = CrystalSystem::triclinic;
      state.axisMatrix() = Matrix3::identity();
      completeResult(state);
      return;
    default:
      state.figureOfMerit = state.activeCriterion;
      return;
  }
}

}  // namespace durnix
