// The status header at rows 15 to 19: criteria, listing and debug flags, cell loop.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/analysis.h"
#include "console/console.h"

namespace durnix {

// Prints the header in colour 2 (green) and leaves that colour set.
void showStatusHeader(Console& console, CellLoop loop, double criterion, double experimentalError,
                      int16_t loopCellCount, int16_t determinantLimit, int16_t hardCopy,
                      int16_t debugMode);

}  // namespace durnix
