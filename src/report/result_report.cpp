// The result table of one classification pass on the screen.
#include "report/result_report.h"

#include "report/axes_table.h"
#include "report/listing.h"

namespace durnix {

std::string_view paddedSystemName(CrystalSystem system) {
  switch (system) {
    case CrystalSystem::cubic:
      return "cubic        ";
    case CrystalSystem::hexagonal:
      return "hexagonal    ";
    case CrystalSystem::tetragonal:
      return "tetragonal  ";
    case CrystalSystem::orthorhombic:
      return "orthorhombic";
    case CrystalSystem::trigonal:
      return "trigonal    ";
    case CrystalSystem::monoclinic:
      return "monoclinic  ";
    case CrystalSystem::triclinic:
      break;
  }
  return "triclinic   ";
}

std::string_view verdictText(Verdict verdict) {
  return verdict == Verdict::pseudo ? "pseudo    " : "metrically";
}

ReportLine cellHeading() {
  return ReportLine().text(
      9, std::string(12, ' ') + " Latt   a       b       c     Alpha   Beta  Gamma    Volume");
}

ReportLine cellLine(const std::string& label, const std::string& letters,
                    const CellParameters& cell, double volume) {
  ReportLine line;
  line.text(9, label).text(14, letters);
  for (float edge : {cell.a, cell.b, cell.c}) line.number(14, " ###.###", edge);
  for (float angle : {cell.alpha, cell.beta, cell.gamma}) line.number(14, " ###.##", angle);
  line.number(14, " #######.#", volume);
  return line;
}

ReportLine conventionalCellLine(const ProgramState& state, const std::string& label) {
  ReportLine line = cellLine(label, state.systemLetter + state.latticeText, state.workCell,
                             state.conventionalVolume);
  line.text(27, state.testVerdict);
  return line;
}

bool hasStoredMatrixLine(const ProgramState& state) { return state.loopBase + 1 < state.loopLast; }

ReportLine storedMatrixLine(const ProgramState& state) {
  const TransformMatrix& m = state.cellMatrixTable[static_cast<size_t>(state.loopIndex)];
  ReportLine line;
  line.text(9, state.loopLabel).text(9, " TRANSF:");
  line.number(10, "## ", state.loopIndex - state.loopBase);
  line.text(7, "(");
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) line.text(7, "/");
    for (int j = 1; j <= 3; ++j) line.number(10, "###.#", m(i, j));
  }
  line.text(7, ")");
  line.text(9, state.loopLabel == "SUPER" ? "   DET = " : " 1/DET = ");
  line.number(10, "#", state.determinantClass);
  return line;
}

ReportLine transformationRow(const ProgramState& state, int r) {
  static constexpr const char* kLeft[] = {"(a')   (", "(b') = (", "(c')   ("};
  static constexpr const char* kMiddle[] = {") (a)    (x')   (", ") (b)    (y') = (",
                                            ") (c)    (z')   ("};
  static constexpr const char* kRight[] = {")  (x)    ", ")  (y)    ", ")  (z)    "};
  const size_t k = static_cast<size_t>(r - 1);
  ReportLine line;
  line.text(7, kLeft[k]);
  for (int j = 1; j <= 3; ++j) line.number(14, "##.##", state.cellTransform(r, j));
  line.text(7, kMiddle[k]);
  for (int i = 1; i <= 3; ++i) line.number(14, "##.##", state.transformInverse(i, r));
  line.text(7, kRight[k]);
  if (r == 1) {
    line.text(10, state.symmetryVerdict);
  } else if (r == 2) {
    line.text(10, state.systemName);
  } else {
    line.text(10, "FOM:").number(10, " #.##", state.figureOfMerit).text(10, " Deg.");
  }
  return line;
}

void appendUserMatrix(ReportLine& line, const ProgramState& state, int numberColour,
                      int separatorColour) {
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) line.text(separatorColour, " / ");
    for (int j = 1; j <= 3; ++j) line.number(numberColour, "###.##", state.userMatrix(i, j));
  }
}

void reportResult(ProgramState& state, Console& console) {
  console.clear();
  if (state.inputLatticeLetter == "X") {
    console.moveTo(1, 1);
    ReportLine line;
    line.text(14, "SPECIAL     X").text(7, " = (");
    appendUserMatrix(line, state, 14, 7);
    line.text(7, " )");
    show(console, line);
    console.lineBreak();
  }
  if (state.testNumber > 0) {
    console.moveTo(1, 1);
    console.setColour(11);
    console.print("TEST: " + state.testLabel);
    console.lineBreak();
    console.setColour(15);
  }
  console.setColour(15);
  console.moveTo(2, 1);
  show(console, cellHeading());
  console.lineBreak();
  show(console,
       cellLine("Input   Cell   ", state.inputLatticeLetter, state.inputCell, state.inputVolume));
  console.lineBreak();
  show(console, cellLine("Reduced Cell   ", state.reducedLatticeLetter, state.reducedCell,
                         state.reducedVolume));
  console.lineBreak();
  show(console, conventionalCellLine(state, "Convent Cell  "));
  console.lineBreak();
  if (hasStoredMatrixLine(state)) {
    // 75 characters: the heading that follows does not fit and starts on the next row.
    show(console, storedMatrixLine(state));
    console.setColour(15);
  } else {
    console.lineBreak();
  }
  console.setColour(15);
  console.print(kTransformationHeading1);
  console.print(kTransformationHeading2);
  console.lineBreak();
  for (int r = 1; r <= 3; ++r) {
    show(console, transformationRow(state, r));
    console.lineBreak();
  }
  console.lineBreak();
  console.setColour(15);
  state.resultReported = 1;

  if (state.axisCount > 0) {
    printAxesTable(state, console);
    if (state.latticeText == "I" && state.systemLetter == "m") {
      console.moveTo(19, 1);
      console.setColour(15);
      console.print("      Note: an mI lattice may be transformed to standard mC.");
      console.lineBreak();
      console.print("            However here mI has a beta closer to 90 degrees");
      console.print(" in this case.");
      console.lineBreak();
    }
    if (state.latticeText == "R" && state.systemLetter == "h") {
      console.moveTo(19, 1);
      console.setColour(15);
      console.print("  Note: Rhombohedral cell in obverse setting on hexagonal axes");
      console.lineBreak();
    }
  } else {
    console.setColour(15);
    console.print("       No 2-Fold Axes in Reduced Cell ");
    console.lineBreak();
  }
  if (state.hardCopy == 1 && console.listing() != nullptr) {
    writeListingBlock(state, *console.listing());
  }
}

}  // namespace durnix
