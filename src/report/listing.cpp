// The hard-copy listing: one block per reported result.
#include "report/listing.h"

#include "report/axes_table.h"
#include "report/result_report.h"

namespace durnix {
namespace {

// "    4 1 -1  0   14.142": position, the three indices in the plain form, the length.
ReportLine& appendVectorEntry(ReportLine& line, const ProgramState& state, int n) {
  line.number(7, "#####", n);
  for (int16_t index : state.latticeRows[static_cast<size_t>(n)]) line.plain(7, index);
  return line.number(7, "####.###", state.rowLength[static_cast<size_t>(n)]);
}

}  // namespace

void writeListingBlock(const ProgramState& state, ListingFile& listing) {
  if (state.inputLatticeLetter == "X") {
    ReportLine line;
    line.text(7, " X = (");
    appendUserMatrix(line, state, 7, 7);
    write(listing, line.text(7, " )"));
  }
  if (state.testNumber > 0) write(listing, ReportLine().text(7, "TEST: " + state.testLabel));
  writeAxesTable(state, listing);
  listing.endLine();
  write(listing, ReportLine().text(7, kTransformationHeading1).text(7, kTransformationHeading2));
  for (int r = 1; r <= 3; ++r) write(listing, transformationRow(state, r));
  write(listing, cellHeading());
  write(listing,
        cellLine("Input   Cell   ", state.inputLatticeLetter, state.inputCell, state.inputVolume));
  write(listing, cellLine("Reduced Cell   ", state.reducedLatticeLetter, state.reducedCell,
                          state.reducedVolume));
  write(listing, conventionalCellLine(state, "Conv.   Cell  "));
  if (hasStoredMatrixLine(state)) {
    write(listing, storedMatrixLine(state));
  } else {
    listing.endLine();
  }
  write(listing,
        ReportLine().text(7, "     Short Reduced Cell Vector List Sorted on Length (Angstrom)"));
  write(listing, ReportLine().text(7, "     " + std::string(58, '=')));
  for (int n = 1; n <= 12; ++n) {
    ReportLine line;
    for (int position : {n, n + 13, n + 25}) appendVectorEntry(line, state, position);
    write(listing, line);
  }
  ReportLine last;
  write(listing, appendVectorEntry(last, state, 13));
  listing.endLine();
  listing.flush();
}

}  // namespace durnix
