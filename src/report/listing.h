// The hard-copy listing: one block per reported result.
#pragma once

#include "console/console.h"
#include "state/program_state.h"

namespace durnix {

// Appends the result just reported, with the short vector list of the reduced cell, and
// writes the block to the disk.
void writeListingBlock(const ProgramState& state, ListingFile& listing);

}  // namespace durnix
