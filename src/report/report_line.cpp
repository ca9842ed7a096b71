// A result row shown on the screen in its colours, or written to the listing.
#include "report/report_line.h"

namespace durnix {

void show(Console& console, const ResultRow& row) {
  for (size_t k = 0; k < row.pieceCount(); ++k) {
    console.setColour(row.piece(k).colour);
    console.print(row.pieceText(k));
  }
}

void write(ListingFile& listing, const ResultRow& row) {
  listing.write(row.text());
  listing.endLine();
}

}  // namespace durnix
