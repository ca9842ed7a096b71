// The hard-copy listing: one block per reported result.
#pragma once

#include "console/console.h"
#include "report/result_report.h"

namespace durnix {

// Appends the result just reported, with the short vector list of the reduced cell, and
// writes the block to the disk.
void writeListingBlock(const ResultView& view, ListingFile& listing);

}  // namespace durnix
