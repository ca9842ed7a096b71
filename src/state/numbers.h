// Storage rules for numbers: reals are held in single precision, counters in 16 bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

// The functions the core spends most of its time in are compiled twice on x86-64 with GCC:
// for any x86-64 processor and for x86-64-v3 ones (AVX2), the processor choosing at run time.
// Contraction stays off in both, and the analysis snapshot holds with either, so the release
// build stays portable and its results stay as they are. A build for
// x86-64-v3 alone (DURNIX_X86_64_V3) needs no second copy.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) && \
    !defined(__AVX2__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define DURNIX_HOT [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define DURNIX_HOT
#endif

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
