// Crystal system and conventional axes from the number and angles of the two-fold axes.
#include "symmetry/classification.h"

#include <cmath>

#include "state/numbers.h"
#include "symmetry/conventional_cell.h"

namespace durnix {
namespace {

// Row `row` of the conventional axes := the direct row of `axis`; of their unit vectors := its
// unit vector.
void takeAxisRow(ConventionalAxes& conventional, int row, const TwoFoldAxis& axis) {
  for (int c = 1; c <= 3; ++c) {
    conventional.matrix(row, c) = axis.direct[static_cast<size_t>(c - 1)];
    conventional.unitVectors(row, c) = axis.unitVector[static_cast<size_t>(c - 1)];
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

// Everything a pass hands to the conventional cell.
struct PassInput {
  const AxisSet& axes;
  AngleRange angles;
  float figureOfMerit;
  const ReducedLattice& lattice;
  ConventionalAxes& conventional;
  ReductionGuard& guard;

  PassOutcome complete(CrystalSystem system) const {
    return conventionalCell(system, axes, figureOfMerit, lattice, conventional, guard);
  }
  // No result; the figure of merit as the pass has it, or the criterion for a failed setting.
  PassOutcome none(float figure) const {
    PassOutcome outcome;
    outcome.figureOfMerit = figure;
    return outcome;
  }
};

PassOutcome classifyCubic(const PassInput& pass) {
  int fourFold = 0;
  for (int j = 1; j <= 9; ++j) {
    if (pass.axes[j].partners != 4) continue;
    ++fourFold;
    if (fourFold <= 3) takeAxisRow(pass.conventional, fourFold, pass.axes[j]);
  }
  if (fourFold != 3) return pass.none(pass.figureOfMerit);
  if (pass.conventional.matrix.determinant() <= 0) negateRow(pass.conventional.matrix, 3);
  return pass.complete(CrystalSystem::cubic);
}

PassOutcome classifyTrigonal(const PassInput& pass) {
  Matrix3& m = pass.conventional.matrix;
  Matrix3& u = pass.conventional.unitVectors;
  takeAxisRow(pass.conventional, 1, pass.axes[1]);
  takeAxisRow(pass.conventional, 2, pass.axes[3]);
  if (rowDot(u, 1, 2) >= 0) {
    negateRow(m, 2);
    negateRow(u, 2);
  }
  // n = u1 x u2 lies along the three-fold axis; its fractional components give c'.
  const double nx = static_cast<double>(u(1, 2)) * u(2, 3) - static_cast<double>(u(1, 3)) * u(2, 2);
  const double ny = static_cast<double>(u(1, 3)) * u(2, 1) - static_cast<double>(u(1, 1)) * u(2, 3);
  const double nz = static_cast<double>(u(1, 1)) * u(2, 2) - static_cast<double>(u(1, 2)) * u(2, 1);
  const Matrix3& f = pass.lattice.frame.frac;
  m(3, 1) = stored(f(1, 1) * nx);
  m(3, 2) = stored(f(2, 1) * nx + f(2, 2) * ny);
  m(3, 3) = stored(f(3, 1) * nx + f(3, 2) * ny + f(3, 3) * nz);
  // Scaled so that the hexagonal cell has three times the volume of the reduced cell.
  const double det = m.determinant();
  for (int c = 1; c <= 3; ++c) m(3, c) = stored(std::nearbyint(3.0 * m(3, c) / det));
  // Obverse setting: (2/3, 1/3, 1/3) must be a lattice translation; a rotation by 180
  // degrees about c' turns the reverse setting into the obverse one.
  auto obverse = [&] { return centringResidue(m, {2, 1, 1}, 3) == 0; };
  if (!obverse()) {
    negateRow(m, 1);
    negateRow(m, 2);
    if (!obverse()) return pass.none(pass.figureOfMerit);  // neither setting is obverse
  }
  return pass.complete(CrystalSystem::trigonal);
}

PassOutcome classifyMonoclinic(const PassInput& pass) {
  Matrix3& m = pass.conventional.matrix;
  Matrix3& u = pass.conventional.unitVectors;
  const LatticeRows& rows = pass.lattice.rows;
  const TwoFoldAxis& axis = pass.axes[pass.axes.count];
  for (int c = 1; c <= 3; ++c) m(2, c) = axis.direct[static_cast<size_t>(c - 1)];
  // a' and c': the shortest and second shortest rows perpendicular to b' within the
  // criterion; between rows of equal length the earlier one in the list wins.
  const double sine = pass.lattice.angles.cos90Low;
  float best = 999, second = 999;
  auto setRow = [&](int row, size_t i) {
    const auto& g = rows.geometry[i];
    for (int c = 1; c <= 3; ++c) {
      m(row, c) = stored(rows.rows[i][static_cast<size_t>(c - 1)]);
      u(row, c) = g[static_cast<size_t>(6 + c)];
    }
  };
  for (size_t i = 1; i <= 37; ++i) {
    const float length = rows.length[i];
    // A row no shorter than the second shortest so far changes neither (nor does a NaN length).
    if (!(length < second)) continue;
    const auto& g = rows.geometry[i];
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
  if (m.determinant() <= 0) negateRow(m, 2);
  return pass.complete(CrystalSystem::monoclinic);
}

// Axis setting for hexagonal (120), tetragonal and orthorhombic (90).
PassOutcome setAxesByAngle(const PassInput& pass, CrystalSystem system,
                           double characteristicAngle) {
  const double criterion = pass.lattice.criterion;
  const CriterionAngles& a = pass.lattice.angles;
  const bool right = characteristicAngle == 90;
  const double cosLow =
      right ? a.cos90Low : std::cos((characteristicAngle - criterion) * kDegToRad);
  const double cosHigh =
      right ? a.cos90High : std::cos((characteristicAngle + criterion) * kDegToRad);
  const int n = pass.axes.count;
  int secondary = 0;
  for (int j = 1; j <= n; ++j) {
    const double partners = pass.axes[j].partners;
    if (partners != 2 && partners != n - 1) return pass.none(pass.lattice.criterion);
    int row = 0;
    if (n == 3) {
      row = j;
    } else if (partners == n - 1) {
      row = 3;  // the principal axis, perpendicular to all others
    } else if (++secondary <= 2) {
      row = secondary;
    }
    if (row > 0) takeAxisRow(pass.conventional, row, pass.axes[j]);
  }
  double d = rowDot(pass.conventional.unitVectors, 1, 2);
  if (d >= 0) {
    negateRow(pass.conventional.matrix, 2);
    d = -d;
  }
  if (d < cosHigh || d > cosLow) return pass.none(pass.lattice.criterion);
  if (pass.conventional.matrix.determinant() <= 0) negateRow(pass.conventional.matrix, 3);
  return pass.complete(system);
}

}  // namespace

CriterionAngles criterionAnglesOf(float criterion) {
  auto anglesOf = [](float degrees) {
    const double c = degrees;
    return CriterionAngles{partnerBound(degrees), std::cos((90.0 - c) * kDegToRad),
                           std::cos((90.0 + c) * kDegToRad)};
  };
  // The usual criterion's values are worked out once.
  static const CriterionAngles kUsual = anglesOf(1.0f);
  return criterion == 1.0f ? kUsual : anglesOf(criterion);
}

DURNIX_HOT PassOutcome classify(const AxisSet& axes, AngleRange angles, float figureOfMerit,
                                const ReducedLattice& lattice, ConventionalAxes& conventional,
                                ReductionGuard& guard) {
  const PassInput pass{axes, angles, figureOfMerit, lattice, conventional, guard};
  const double criterion = lattice.criterion;
  switch (axes.count) {
    case 9:
      return classifyCubic(pass);
    case 7:
      return setAxesByAngle(pass, CrystalSystem::hexagonal, 120);
    case 5:
      return setAxesByAngle(pass, CrystalSystem::tetragonal, 90);
    case 3:
      if (angles.largest > 120 + criterion || angles.smallest < 120 - criterion) {
        return setAxesByAngle(pass, CrystalSystem::orthorhombic, 90);
      }
      return classifyTrigonal(pass);
    case 1:
    case 2:
      return classifyMonoclinic(pass);
    case 0:
      conventional.matrix = Matrix3::identity();
      return pass.complete(CrystalSystem::triclinic);
    default:
      return pass.none(lattice.criterion);
  }
}

}  // namespace durnix
