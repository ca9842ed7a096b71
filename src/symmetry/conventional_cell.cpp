// The conventional cell of a classification pass: centring, transformation, verdicts.
#include "symmetry/conventional_cell.h"

#include <cmath>
#include <utility>

#include "geometry/cell_geometry.h"
#include "geometry/transform.h"
#include "tables/matrix_table.h"

namespace durnix {
namespace {

// The letter of a conventional setting from the determinant of axisMatrix and parity tests.
void setCentringLetter(ProgramState& state) {
  const int16_t k = storedInt(std::fabs(axisMatrixDeterminant(state)) + 0.1);
  if (k == 2) {
    struct Face {
      std::array<double, 3> vector;
      const char* letter;
    };
    for (const Face& face : {Face{{0, 1, 1}, "A"}, Face{{1, 0, 1}, "B"}, Face{{1, 1, 0}, "C"}}) {
      if (centringResidue(state, face.vector, 2) == 0) {
        state.latticeText = face.letter;
        return;
      }
    }
    state.latticeText = "I";
  } else if (k == 3) {
    state.latticeText = "R";
  } else if (k == 4) {
    state.latticeText = "F";
  }
}

const char* possibleSystems(int axisCount) {
  switch (axisCount) {
    case 9:
      return "h(rhomb), t, o, m, a";
    case 7:
    case 5:
      return "o, m, a";
    case 3:
      return "m, a";
    default:
      return "a";
  }
}

}  // namespace

double centringResidue(const ProgramState& state, const std::array<double, 3>& v, double m) {
  const Matrix3& axes = state.axisMatrix();
  const int modulus = storedInt(m);
  double residue = 0;
  for (int c = 1; c <= 3; ++c) {
    const double s = v[0] * axes(1, c) + v[1] * axes(2, c) + v[2] * axes(3, c);
    residue += storedInt(std::fabs(s)) % modulus;
  }
  return residue;
}

void completeResult(ProgramState& state, Console& console, ReportFunction report) {
  Matrix3& axes = state.axisMatrix();
  state.metric = state.inputMetric;
  setCentringLetter(state);
  // A monoclinic A setting becomes C: exchange a' and c', negate b' (which keeps the sign of
  // the determinant and beta'), then judge the centring again.
  if (state.axisCount < 3 && state.latticeText == "A") {
    for (int c = 1; c <= 3; ++c) {
      std::swap(axes(1, c), axes(3, c));
      axes(2, c) = -axes(2, c);
    }
    setCentringLetter(state);
  }
  applyTableMatrix(state, console, kAxisMatrixSlot);
  invertTransform(state);
  state.symmetryVerdict = state.activeError < state.figureOfMerit ? "pseudo    " : "metrically";
  transformMetric(state);
  cellFromMetric(state);
  state.workVolume = cellVolume(state, console, state.workCell);
  state.conventionalVolume = state.workVolume;

  const CellParameters& cell = state.workCell;
  const CellParameters& expected = state.expectedCell;
  const double misfit = std::fabs(static_cast<double>(cell.b) - expected.b) +
                        std::fabs(static_cast<double>(cell.a) - expected.a) +
                        std::fabs(static_cast<double>(cell.c) - expected.c) +
                        std::fabs(static_cast<double>(cell.alpha) - expected.alpha) +
                        std::fabs(static_cast<double>(cell.beta) - expected.beta) +
                        std::fabs(static_cast<double>(cell.gamma) - expected.gamma);
  if (misfit < 0.05 && state.latticeText == state.expectedLatticeLetter &&
      state.systemLetter == state.expectedSystemLetter) {
    state.testVerdict = "  O.K.";
    state.testPassCount = static_cast<int16_t>(state.testPassCount + 1);
  } else {
    state.testVerdict = "      ";
  }

  report(state, console);

  if (state.testPassCount > 0) {
    console.moveTo(1, 78);
    console.setColour(15);
    console.printUsing("###", state.testPassCount);
    console.lineBreak();
  }
  console.setColour(15);
  if (state.testVerdict == "  O.K.") {
    state.axisCount = -1;
    return;
  }
  if (state.testsRemaining == 0 && state.symmetryVerdict != "metrically") {
    console.moveTo(24, 1);
    console.setColour(15);
    console.print("Note: Actual crystal system may be: ");
    console.print(possibleSystems(state.axisCount));
    console.setColour(4);
    console.moveTo(24, 62);
    console.print("CONTINUE(Y/N):[");
    console.setColour(7);
    console.print("Y");
    console.setColour(4);
    console.print("]?");
    const std::string key = console.pollKey();
    if (key == "n" || key == "N") state.axisCount = -1;
    console.setColour(15);
  }
}

}  // namespace durnix
