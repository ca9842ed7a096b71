// A report line as coloured pieces, shown on the screen or written to the listing.
#include "report/report_line.h"

#include "pictures/number_format.h"

namespace durnix {

ReportLine& ReportLine::number(int colour, std::string_view picture, double value) {
  return text(colour, formatPicture(picture, value));
}

ReportLine& ReportLine::plain(int colour, double value) { return text(colour, plainForm(value)); }

std::string ReportLine::joined() const {
  std::string all;
  all.reserve(96);
  for (const Piece& piece : pieces_) all += piece.text;
  return all;
}

void show(Console& console, const ReportLine& line) {
  for (const Piece& piece : line.pieces()) {
    console.setColour(piece.colour);
    console.print(piece.text);
  }
}

void write(ListingFile& listing, const ReportLine& line) {
  listing.write(line.joined());
  listing.endLine();
}

}  // namespace durnix
