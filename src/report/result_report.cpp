// The result table of one classification pass on the screen.
#include "report/result_report.h"

#include <cmath>

#include "report/axes_table.h"
#include "report/listing.h"
#include "report/report_line.h"

namespace durnix {
namespace {

// The three overloads of finite stop at the first NaN or infinity they meet; showable combines
// them over a whole view.
bool finite(const CellParameters& cell) {
  for (float value : {cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma}) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

bool finite(const Matrix3& m) {
  for (float value : m.element) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

bool finite(const TwoFoldAxis& axis) {
  const float fields[] = {axis.deviation, axis.length, axis.indexProduct, axis.partners};
  for (float value : fields) {
    if (!std::isfinite(value)) return false;
  }
  // Pointers let one loop cover both vectors without copying them.
  for (const auto* values : {&axis.direct, &axis.reciprocal}) {
    for (float value : *values) {
      if (!std::isfinite(value)) return false;
    }
  }
  for (float value : axis.angles) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

}  // namespace

// Neither reportResult nor showResultScreen calls this, so a caller that relies on the check must
// make it first. The user matrix and the criterion are tested even when the screen leaves them
// out, as for a centring other than X or a result without axes. The lengths of the short vector
// list are not tested, since only the listing prints them.
bool showable(const ResultView& view) {
  const ClassificationResult& result = view.result;
  if (!finite(view.inputCell) || !finite(view.reducedCell) || !finite(result.cell) ||
      !finite(result.transform) || !finite(result.inverse) || !finite(view.userMatrix)) {
    return false;
  }
  for (float value : {view.inputVolume, view.reducedVolume, result.volume, result.figureOfMerit,
                      view.criterion}) {
    if (!std::isfinite(value)) return false;
  }
  // A result without axes passes here; the screen then shows the row for that case instead of the
  // table.
  for (const TwoFoldAxis& axis : result.axes) {
    if (!finite(axis)) return false;
  }
  return true;
}

void showResultScreen(const ResultView& view, Console& console) {
  const ClassificationResult& result = view.result;
  console.clear();
  if (view.inputCentring == Centring::X) {
    console.moveTo(1, 1);
    show(console, userMatrixRow(view.userMatrix, UserMatrixLabel::screen));
    console.lineBreak();
  }
  if (view.testNumber > 0) {
    console.moveTo(1, 1);
    console.setColour(11);
    console.print("TEST: " + view.testLabel);
    console.lineBreak();
    console.setColour(15);
  }
  console.setColour(15);
  // The absolute move puts the cell heading on row 2 whether or not anything was printed on row 1,
  // so the rows below do not shift.
  console.moveTo(2, 1);
  show(console, cellHeadingRow());
  console.lineBreak();
  show(console, cellRow("Input   Cell   ", centringLetter(view.inputCentring), view.inputCell,
                        view.inputVolume));
  console.lineBreak();
  show(console, cellRow("Reduced Cell   ", "P", view.reducedCell, view.reducedVolume));
  console.lineBreak();
  // The blank alternative is as wide as the O.K. text, so the row keeps its length.
  show(console, conventionalCellRow("Convent Cell  ", result)
                    .text(27, view.testPassed ? "  O.K." : "      "));
  console.lineBreak();
  if (view.loopMatrix) {
    // 75 characters: the heading that follows does not fit and starts on the next row.
    const ResultView::LoopMatrix& m = *view.loopMatrix;
    show(console, storedMatrixRow(m.loop, m.position, m.storedMatrix, m.determinantClass));
    console.setColour(15);
  } else {
    // This break leaves the row empty that the stored matrix would fill, so the transformation
    // heading lands on the same row either way.
    console.lineBreak();
  }
  console.setColour(15);
  show(console, transformationHeadingRow());
  console.lineBreak();
  // Rows of the transformation are counted from 1 here, as in the listing.
  for (int r = 1; r <= 3; ++r) {
    show(console, transformationRow(result, r));
    console.lineBreak();
  }
  console.lineBreak();
  console.setColour(15);

  if (!result.axes.empty()) {
    printAxesTable(result.axes, view.criterion, view.axesFound, console);
    if (result.centring == Centring::I && result.system == CrystalSystem::monoclinic) {
      console.moveTo(19, 1);
      console.setColour(15);
      console.print("      Note: an mI lattice may be transformed to standard mC.");
      console.lineBreak();
      console.print("            However here mI has a beta closer to 90 degrees");
      console.print(" in this case.");
      console.lineBreak();
    }
    // Centring R alone does not bring up the note: it speaks of hexagonal axes, so the system must
    // be trigonal or hexagonal as well.
    const bool sixFoldOrThreeFold =
        result.system == CrystalSystem::trigonal || result.system == CrystalSystem::hexagonal;
    if (result.centring == Centring::R && sixFoldOrThreeFold) {
      console.moveTo(19, 1);
      console.setColour(15);
      console.print("  Note: Rhombohedral cell in obverse setting on hexagonal axes");
      console.lineBreak();
    }
  } else {
    console.setColour(15);
    show(console, noAxesRow());
    console.lineBreak();
  }
}

// The screen is painted first, then the same view goes to the listing. A null listing pointer
// means that none is open, and the result is then shown on the screen only.
void reportResult(const ResultView& view, Console& console) {
  showResultScreen(view, console);
  if (console.listing() != nullptr) writeListingBlock(view, *console.listing());
}

}  // namespace durnix
