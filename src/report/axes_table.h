// The table of the two-fold axes in use, on the screen and in the listing.
#pragma once

#include "console/console.h"
#include "report/report_line.h"
#include "state/program_state.h"

namespace durnix {

// Row i of the table (both forms): number, length, partner count, direct and reciprocal
// rows, index product, deviation, and the angles to every axis in use.
ReportLine axisRow(const ProgramState& state, int i);

// Screen form from the cursor: heading with the criterion and the number of pairs found.
void printAxesTable(const ProgramState& state, Console& console);
// Listing form: its own heading lines, the same rows.
void writeAxesTable(const ProgramState& state, ListingFile& listing);

}  // namespace durnix
