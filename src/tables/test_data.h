// The 52 built-in test sets: input cells and the results expected of them.
#pragma once

#include <array>

#include "state/types.h"

namespace durnix {

constexpr int kTestCount = 52;

// Record n (1..53; 53 is the end marker that is never loaded).
const TestDataSet& testRecord(int n);

// Six cell parameters from their decimal texts, each converted straight to single precision.
CellParameters cellFromText(const std::array<const char*, 6>& text);

}  // namespace durnix
