// The table of the two-fold axes in use, on the screen and in the listing.
#pragma once

#include <span>

#include "console/console.h"
#include "state/types.h"

namespace durnix {

// Screen form from the cursor: heading with the criterion in force and the number of pairs
// the search found, then one row per axis.
void printAxesTable(std::span<const TwoFoldAxis> axes, float criterion, int axesFound,
                    Console& console);
// Listing form: its own heading lines, the same rows.
void writeAxesTable(std::span<const TwoFoldAxis> axes, ListingFile& listing);

}  // namespace durnix
