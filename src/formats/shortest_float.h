// The shortest decimal text of a single-precision value, as std::to_chars writes it, in a few
// dozen instructions.
#pragma once

#include <cstddef>

namespace durnix::formats {

// The room writeShortest needs at `out`: it writes up to this many bytes there, of which the
// text takes at most 14 ("-1.2345678e-38", "-0.00012345678").
inline constexpr size_t kShortestRoom = 32;

// Writes at `out` the shortest decimal text that reads back to `value` and returns its end, or
// returns null for an infinity or a NaN (having perhaps written a sign). The text is the one
// std::to_chars(out, end, value) writes: the fewest significant digits that read back to the
// value (of two such numbers the nearer, of two as near the one whose last digit is even), in
// fixed notation or with an exponent, whichever is shorter (fixed when both are as long); a
// whole number in fixed notation shows the value's own digits.
char* writeShortest(char* out, float value);

}  // namespace durnix::formats
