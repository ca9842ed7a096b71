// The hard-copy listing: one block per reported result.
#include "report/listing.h"

#include <string>

#include "pictures/number_format.h"
#include "report/axes_table.h"
#include "report/report_line.h"

namespace durnix {
namespace {

// "    4 1 -1  0   14.142": position, the three indices in the plain form, the length.
void appendVectorEntry(std::string& text, const LatticeRowList& rows,
                       const std::array<float, 38>& rowLength, int n) {
  appendPicture(text, "#####", n);
  for (int16_t index : rows[static_cast<size_t>(n)]) appendPlainForm(text, index);
  appendPicture(text, "####.###", rowLength[static_cast<size_t>(n)]);
}

}  // namespace

std::string vectorListLines(const LatticeRowList& rows, const std::array<float, 38>& rowLength) {
  std::string text;
  // Only a size hint, 13 lines of 70 characters; a longer text would still grow the string.
  text.reserve(13 * 70);
  // The list reads down the columns: the first holds rows 1 to 13, the second 14 to 25, the third
  // 26 to 37. So n = 1 prints rows 1, 14 and 26, and n = 12 prints rows 12, 25 and 37. Element 0
  // of both arrays is not read.
  for (int n = 1; n <= 12; ++n) {
    for (int position : {n, n + 13, n + 25}) appendVectorEntry(text, rows, rowLength, position);
    text += "\r\n";
  }
  // Row 13 has no neighbours because the other two columns hold twelve rows each, so it stands
  // alone on the last line.
  appendVectorEntry(text, rows, rowLength, 13);
  text += "\r\n";
  return text;
}

void writeListingBlock(const ResultView& view, ListingFile& listing) {
  const ClassificationResult& result = view.result;
  if (view.inputCentring == Centring::X) {
    write(listing, userMatrixRow(view.userMatrix, UserMatrixLabel::listing));
  }
  if (view.testNumber > 0) write(listing, ResultRow().text(7, "TEST: ").text(7, view.testLabel));
  writeAxesTable(result.axes, listing);
  listing.endLine();
  write(listing, transformationHeadingRow());
  for (int r = 1; r <= 3; ++r) write(listing, transformationRow(result, r));
  write(listing, cellHeadingRow());
  write(listing, cellRow("Input   Cell   ", centringLetter(view.inputCentring), view.inputCell,
                         view.inputVolume));
  write(listing, cellRow("Reduced Cell   ", "P", view.reducedCell, view.reducedVolume));
  // Both texts are six characters wide, so the row has the same length whether or not the test
  // passed.
  write(listing, conventionalCellRow("Conv.   Cell  ", result)
                     .text(27, view.testPassed ? "  O.K." : "      "));
  if (view.loopMatrix) {
    const ResultView::LoopMatrix& m = *view.loopMatrix;
    write(listing, storedMatrixRow(m.loop, m.position, m.storedMatrix, m.determinantClass));
  } else {
    // The empty line takes the place of the stored matrix row, so what follows sits equally far
    // down in both cases.
    listing.endLine();
  }
  write(listing,
        ResultRow().text(7, "     Short Reduced Cell Vector List Sorted on Length (Angstrom)"));
  write(listing,
        ResultRow().text(7, "     =========================================================="));
  // The short vector list has no colours: its lines are written as they are made, or as
  // the stored matrix's results share them.
  listing.write(view.vectorList ? *view.vectorList : vectorListLines(view.rows, view.rowLength));
  listing.endLine();
  // Flushing at the end of each block means that results already reported do not wait for the
  // listing to be closed.
  listing.flush();
}

}  // namespace durnix
