// The conventional cell of a classification pass: centring, transformation, verdicts.
#include "symmetry/conventional_cell.h"

#include <cmath>
#include <utility>

#include "geometry/cell_geometry.h"
#include "geometry/transform.h"
#include "symmetry/classification.h"
#include "tables/matrix_table.h"

namespace durnix {
namespace {

// The letter of a conventional setting from the determinant of axisMatrix and parity tests.
void setCentringLetter(AnalysisState& state) {
  const int16_t k = storedInt(std::fabs(axisMatrixDeterminant(state)) + 0.1);
  if (k == 2) {
    struct Face {
      std::array<double, 3> vector;
      Centring centring;
    };
    for (const Face& face : {Face{{0, 1, 1}, Centring::A}, Face{{1, 0, 1}, Centring::B},
                             Face{{1, 1, 0}, Centring::C}}) {
      if (centringResidue(state, face.vector, 2) == 0) {
        state.latticeText = face.centring;
        return;
      }
    }
    state.latticeText = Centring::I;
  } else if (k == 3) {
    state.latticeText = Centring::R;
  } else if (k == 4) {
    state.latticeText = Centring::F;
  }
}

}  // namespace

double centringResidue(const AnalysisState& state, const std::array<double, 3>& v, double m) {
  const Matrix3& axes = state.axisMatrix();
  const int modulus = storedInt(m);
  double residue = 0;
  for (int c = 1; c <= 3; ++c) {
    const double s = v[0] * axes(1, c) + v[1] * axes(2, c) + v[2] * axes(3, c);
    residue += storedInt(std::fabs(s)) % modulus;
  }
  return residue;
}

void completeResult(AnalysisState& state) {
  Matrix3& axes = state.axisMatrix();
  state.metric = state.inputMetric;
  setCentringLetter(state);
  // A monoclinic A setting becomes C: exchange a' and c', negate b' (which keeps the sign of
  // the determinant and beta'), then judge the centring again.
  if (state.axisCount < 3 && state.latticeText == Centring::A) {
    for (int c = 1; c <= 3; ++c) {
      std::swap(axes(1, c), axes(3, c));
      axes(2, c) = -axes(2, c);
    }
    setCentringLetter(state);
  }
  applyTableMatrix(state, kAxisMatrixSlot);
  invertTransform(state);
  state.symmetryVerdict =
      state.activeError < state.figureOfMerit ? Verdict::pseudo : Verdict::metric;
  transformMetric(state);
  cellFromMetric(state);
  state.workVolume = cellVolume(state, state.workCell);
  state.resultReported = 1;
  // Axes whose centring the system's symmetry does not keep describe no lattice: the result
  // is left out, and the descent goes on as after it.
  state.resultLeftOut = !isBravaisLattice(state.system, state.latticeText);
  if (state.record == nullptr || state.resultLeftOut) return;

  ClassificationResult result{state.system,         state.latticeText,
                              state.workCell,       state.workVolume,
                              state.cellTransform,  state.transformInverse,
                              state.figureOfMerit,  state.symmetryVerdict,
                              state.axesInUse(),    axes,
                              state.axisUnitVectors};
  state.record->results.push_back(std::move(result));
}

}  // namespace durnix
