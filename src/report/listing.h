// The hard-copy listing: one block per reported result.
#pragma once

#include <array>
#include <string>

#include "console/console.h"
#include "report/result_report.h"

namespace durnix {

// The 13 lines of the short vector list, each ended by CR LF: the 37 lattice rows in their
// order with their lengths in the reduced cell, three side by side.
std::string vectorListLines(const LatticeRowList& rows, const std::array<float, 38>& rowLength);

// Appends the result just reported, with the short vector list of the reduced cell, and
// writes the block to the disk.
void writeListingBlock(const ResultView& view, ListingFile& listing);

}  // namespace durnix
