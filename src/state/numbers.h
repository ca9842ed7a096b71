// Storage rules for numbers: reals are held in single precision, counters in 16 bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace durnix {

// Every real quantity of the program is stored in single precision; expressions are
// evaluated in double and pass through this helper at each point where they are stored.
inline float stored(double value) { return static_cast<float>(value); }

// A real stored into a counter, index or flag rounds to nearest, ties to even. A value
// beyond the 16-bit range is held at the nearest end of the range rather than wrapping.
inline int16_t storedInt(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= INT16_MIN)) return INT16_MIN;
  if (rounded > INT16_MAX) return INT16_MAX;
  return static_cast<int16_t>(rounded);
}

// The stored degree-to-radian factor, atan(1) / 45 held in single precision (the same value
// as pi / 180 rounded once to double and once to single precision).
inline constexpr float kDegToRad = static_cast<float>(std::numbers::pi / 180.0);

// -1 for x < 0, +1 otherwise (also for 0).
inline double signOf(double x) { return x < 0 ? -1.0 : 1.0; }

}  // namespace durnix
