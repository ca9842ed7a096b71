// Storage rules for numbers: reals are held in single precision, counters in 16 bits.
#pragma once

#include <cmath>
#include <cstdint>

namespace durnix {

// Every real quantity of the program is stored in single precision; expressions are
// evaluated in double and pass through this helper at each point where they are stored.
inline float stored(double value) { return static_cast<float>(value); }

// A real stored into a counter, index or flag rounds to nearest, ties to even.
inline int16_t storedInt(double value) {
  return static_cast<int16_t>(std::nearbyint(value));
}

// -1 for x < 0, +1 otherwise (also for 0).
inline double signOf(double x) { return x < 0 ? -1.0 : 1.0; }

}  // namespace durnix
