// The table of the two-fold axes in use, on the screen and in the listing.
#include "report/axes_table.h"

namespace durnix {
namespace {

constexpr const char* kTitle = "======  Based on 2-Fold Axes of Reduced Lattice  ======";
constexpr const char* kColumnGroups = "          AXES       ROWS         PRODUCTS";
constexpr const char* kColumns = "Nr    D    N   Direct Reciprocal Dot Delta ";

ReportLine columnHeading(const ProgramState& state) {
  ReportLine line;
  line.text(9, kColumns);
  for (int j = 1; j <= state.axisCount; ++j) line.number(9, "####", j);
  return line;
}

}  // namespace

ReportLine axisRow(const ProgramState& state, int i) {
  const TwoFoldAxis& axis = state.axisList[static_cast<size_t>(i)];
  ReportLine line;
  line.number(9, "#", i);
  line.number(14, " ###.###", axis.length);
  line.number(14, "###", axis.partners);
  for (float index : axis.direct) line.number(14, "###", index);
  line.text(14, "  ");
  for (float index : axis.reciprocal) line.number(14, "###", index);
  line.text(14, "  ");
  line.number(14, " #", axis.indexProduct);
  line.number(14, " #.##", axis.deviation);
  line.text(14, "  ");
  // The record holds the angles to nine axes, the most the classification uses.
  for (int j = 1; j <= state.axisCount && j <= 9; ++j) {
    line.number(14, "####", axis.angles[static_cast<size_t>(j - 1)]);
  }
  return line;
}

void printAxesTable(const ProgramState& state, Console& console) {
  ReportLine title;
  title.text(15, kTitle)
      .text(15, "  (CRIT=")
      .number(15, " ##.#", state.activeCriterion)
      .text(15, "; Nr=")
      .number(15, "##", state.axesFound)
      .text(15, ")");
  show(console, title);
  console.lineBreak();
  show(console, ReportLine().text(9, kColumnGroups).text(9, "        ANGLE WITH THE OTHER AXES"));
  console.lineBreak();
  show(console, columnHeading(state));
  console.lineBreak();
  for (int i = 1; i <= state.axisCount; ++i) {
    show(console, axisRow(state, i));
    console.lineBreak();
  }
}

void writeAxesTable(const ProgramState& state, ListingFile& listing) {
  write(listing, ReportLine().text(15, "    ").text(15, kTitle));
  write(listing, ReportLine().text(9, kColumnGroups).text(9, "        ANGLES WITH THE OTHER AXES"));
  write(listing, columnHeading(state).text(9, " "));
  for (int i = 1; i <= state.axisCount; ++i) write(listing, axisRow(state, i));
}

}  // namespace durnix
