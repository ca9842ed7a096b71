// A result row shown on the screen in its colours, or written to the listing.
#pragma once

#include "console/console.h"
#include "formats/result_rows.h"

namespace durnix {

// Prints the pieces as items at the cursor, each in its colour; no line break.
void show(Console& console, const ResultRow& row);
// Writes the characters and ends the line.
void write(ListingFile& listing, const ResultRow& row);

}  // namespace durnix
