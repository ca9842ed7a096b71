// A report line as coloured pieces, shown on the screen or written to the listing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace durnix {

// One printed item and the colour it is shown in; the listing ignores the colour.
struct Piece {
  int colour;
  std::string text;
};

class ReportLine {
 public:
  ReportLine() { pieces_.reserve(24); }
  ReportLine& text(int colour, std::string_view item) {
    pieces_.push_back(Piece{colour, std::string(item)});
    return *this;
  }
  ReportLine& number(int colour, std::string_view picture, double value);
  ReportLine& plain(int colour, double value);
  const std::vector<Piece>& pieces() const { return pieces_; }
  // The characters of the line, as the listing holds it.
  std::string joined() const;

 private:
  std::vector<Piece> pieces_;
};

// Prints the pieces as items at the cursor, each in its colour; no line break.
void show(Console& console, const ReportLine& line);
// Writes the pieces and ends the line.
void write(ListingFile& listing, const ReportLine& line);

}  // namespace durnix
