// The shortest decimal text of a single-precision value: the digits by the Schubfach method
// (R. Giulietti, "The Schubfach way to render doubles", 2020), here for binary32 with a single
// 64-bit power of ten, and the layout of std::to_chars.
//
// The value is c 2^q. The texts that read back to it are those inside its rounding interval,
// c 2^q +- 2^q / 2 (below a power of two the lower half is 2^q / 4), with its ends when c is
// even (a tie reads back to the even neighbour). Scaled by 10^-k, with k chosen so that the
// interval is between 1 and 10 units wide, it holds at most one multiple of ten: that one when
// it does, else the nearer of the two whole numbers around the value. The scaled ends are
// computed rounded to odd from an upward approximation of 10^-k, which keeps every comparison
// with a multiple of four exact (the paper's proof).
#include "formats/shortest_float.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace durnix::formats {
namespace {

__extension__ using Wide = unsigned __int128;

// 10^i for i = kFirstPower ... 46, each scaled by a power of two into [2^63, 2^64) and rounded
// down, plus one: an approximation from above.
constexpr int kFirstPower = -32;
constexpr uint64_t kPowersOfTen[] = {
    0xcfb11ead453994bbu, 0x81ceb32c4b43fcf5u, 0xa2425ff75e14fc32u, 0xcad2f7f5359a3b3fu,
    0xfd87b5f28300ca0eu, 0x9e74d1b791e07e49u, 0xc612062576589ddbu, 0xf79687aed3eec552u,
    0x9abe14cd44753b53u, 0xc16d9a0095928a28u, 0xf1c90080baf72cb2u, 0x971da05074da7befu,
    0xbce5086492111aebu, 0xec1e4a7db69561a6u, 0x9392ee8e921d5d08u, 0xb877aa3236a4b44au,
    0xe69594bec44de15cu, 0x901d7cf73ab0acdau, 0xb424dc35095cd810u, 0xe12e13424bb40e14u,
    0x8cbccc096f5088ccu, 0xafebff0bcb24aaffu, 0xdbe6fecebdedd5bfu, 0x89705f4136b4a598u,
    0xabcc77118461cefdu, 0xd6bf94d5e57a42bdu, 0x8637bd05af6c69b6u, 0xa7c5ac471b478424u,
    0xd1b71758e219652cu, 0x83126e978d4fdf3cu, 0xa3d70a3d70a3d70bu, 0xcccccccccccccccdu,
    0x8000000000000001u, 0xa000000000000001u, 0xc800000000000001u, 0xfa00000000000001u,
    0x9c40000000000001u, 0xc350000000000001u, 0xf424000000000001u, 0x9896800000000001u,
    0xbebc200000000001u, 0xee6b280000000001u, 0x9502f90000000001u, 0xba43b74000000001u,
    0xe8d4a51000000001u, 0x9184e72a00000001u, 0xb5e620f480000001u, 0xe35fa931a0000001u,
    0x8e1bc9bf04000001u, 0xb1a2bc2ec5000001u, 0xde0b6b3a76400001u, 0x8ac7230489e80001u,
    0xad78ebc5ac620001u, 0xd8d726b7177a8001u, 0x878678326eac9001u, 0xa968163f0a57b401u,
    0xd3c21bcecceda101u, 0x84595161401484a1u, 0xa56fa5b99019a5c9u, 0xcecb8f27f4200f3bu,
    0x813f3978f8940985u, 0xa18f07d736b90be6u, 0xc9f2c9cd04674edfu, 0xfc6f7c4045812297u,
    0x9dc5ada82b70b59eu, 0xc5371912364ce306u, 0xf684df56c3e01bc7u, 0x9a130b963a6c115du,
    0xc097ce7bc90715b4u, 0xf0bdc21abb48db21u, 0x96769950b50d88f5u, 0xbc143fa4e250eb32u,
    0xeb194f8e1ae525feu, 0x92efd1b8d0cf37bfu, 0xb7abc627050305aeu, 0xe596b7b0c643c71au,
    0x8f7e32ce7bea5c70u, 0xb35dbf821ae4f38cu, 0xe0352f62a19e306fu,
};

// floor(q log10 2), floor(log10(3/4 2^q)) and floor(e log2 10) for the exponents of binary32
// (|q|, |e| up to 160; checked against exact values).
int floorLog10Pow2(int q) { return (q * 78913) >> 18; }
int floorLog10ThreeQuartersPow2(int q) { return (q * 78913 - 32752) >> 18; }
int floorLog2Pow10(int e) { return (e * 1741647) >> 19; }

// The whole part of g cp / 2^96 rounded to odd: an odd number when it has a fractional part.
// Of the product only the upper 64 bits count, as in the paper.
uint32_t roundToOdd(uint64_t g, uint64_t cp) {
  const auto x = static_cast<uint64_t>((static_cast<Wide>(g) * cp) >> 64);
  return static_cast<uint32_t>(x >> 32) | static_cast<uint32_t>((x & 0xFFFFFFFFu) != 0);
}

// A decimal: digits 10^exponent.
struct Decimal {
  uint32_t digits;
  int exponent;
};

// The decimal of fewest digits in the rounding interval of c 2^q; `irregular` when c 2^q is a
// power of two above the smallest normal value, whose lower neighbour is nearer.
Decimal shortestDecimal(uint32_t c, int q, bool irregular) {
  const uint32_t out = c & 1;  // the interval's ends read back to a neighbour
  const uint64_t cb = uint64_t{c} << 2, cbr = cb + 2;
  const uint64_t cbl = irregular ? cb - 1 : cb - 2;
  const int k = irregular ? floorLog10ThreeQuartersPow2(q) : floorLog10Pow2(q);
  const int h = q + floorLog2Pow10(-k) + 33;
  const uint64_t g = kPowersOfTen[-k - kFirstPower];
  const uint32_t vb = roundToOdd(g, cb << h);
  const uint32_t vbl = roundToOdd(g, cbl << h) + out;
  const uint32_t vbr = roundToOdd(g, cbr << h) - out;
  const uint32_t s = vb >> 2;
  if (s >= 10) {
    const uint32_t sp10 = s / 10 * 10, tp10 = sp10 + 10;
    const bool upin = vbl <= sp10 << 2, wpin = tp10 << 2 <= vbr;
    if (upin != wpin) return {upin ? sp10 : tp10, k};
  }
  const uint32_t t = s + 1;
  const bool uin = vbl <= s << 2, win = t << 2 <= vbr;
  if (uin != win) return {uin ? s : t, k};
  // Both read back: the nearer, or of two as near the even one.
  const auto cmp = static_cast<int64_t>(vb) - 2 * static_cast<int64_t>(s + t);
  return {cmp < 0 || (cmp == 0 && (s & 1) == 0) ? s : t, k};
}

// The digits of x < 10^8, eight, one a byte (0 to 9), the first in the lowest byte: the two
// halves of four digits in 32-bit lanes, their pairs in 16-bit lanes, then their digits, each
// division a multiplication that is exact in this range.
uint64_t eightDigits(uint32_t x) {
  const uint64_t halves = x / 10000 | uint64_t{x % 10000} << 32;
  const uint64_t high = (halves * 10486 >> 20) & 0x0000007F0000007Fu;  // a half / 100
  const uint64_t pairs = high | (halves - 100 * high) << 16;
  const uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000Fu;  // a pair / 10
  return tens | (pairs - 10 * tens) << 8;
}

constexpr uint64_t kZeros = 0x3030303030303030u;  // '0' in every byte

void store(char* out, uint64_t bytes) { std::memcpy(out, &bytes, sizeof bytes); }

// Writes the digits of `n` so that they end at `end`.
void digitsBefore(char* end, uint64_t n) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
}

}  // namespace

// The texts are laid out with copies of fixed length, which may write past their end: the
// caller gives kShortestRoom bytes.
char* writeShortest(char* out, float value) {
  const auto bits = std::bit_cast<uint32_t>(value);
  if (bits >> 31) *out++ = '-';
  const uint32_t mantissa = bits & 0x7FFFFFu;
  const int biased = static_cast<int>((bits >> 23) & 0xFFu);
  if (biased == 0xFF) return nullptr;  // an infinity or a NaN
  if (biased == 0 && mantissa == 0) {
    *out = '0';
    return out + 1;
  }
  const uint32_t c = biased == 0 ? mantissa : mantissa | 0x800000u;
  const int q = biased == 0 ? -149 : biased - 150;
  Decimal d;
  if (q <= 0 && q > -24 && (c & ((1u << -q) - 1)) == 0) {
    d = {c >> -q, 0};  // a whole number
    if (d.digits < 100000) {
      // Its digits: no exponent form is shorter.
      const uint64_t digits = eightDigits(d.digits);
      const int count = 8 - (std::countr_zero(digits | uint64_t{1} << 56) >> 3);
      store(out, (digits >> (64 - 8 * count)) + kZeros);
      return out + count;
    }
  } else {
    d = shortestDecimal(c, q, mantissa == 0 && biased > 1);
  }
  // The digits, nine with leading zeros, and the digits left without the trailing zeros.
  char text[32] = {};
  const uint32_t lead = d.digits / 100000000;
  const uint64_t rest = eightDigits(d.digits % 100000000);
  text[0] = static_cast<char>('0' + lead);
  store(text + 1, rest + kZeros);
  const int all = lead > 0 ? 9 : 8 - (std::countr_zero(rest) >> 3);
  const int zeros = rest == 0 ? 8 : (std::countl_zero(rest) >> 3);
  const int n = all - zeros;
  const char* const first = text + 9 - all;
  d.exponent += zeros;
  const int point = d.exponent + n - 1;  // the exponent of the scientific form
  const int many = n > 1 ? 1 : 0;
  // The scientific form takes n + many + 4 characters ("1.5e+12"); the fixed form of a whole
  // number point + 1, of a fraction below one n + 1 - point.
  if (d.exponent >= 0 && point <= n + many + 3) {
    if (q <= 0) {
      // Below 2^24: the digits and their zeros.
      std::memcpy(out, first, 16);
      std::memcpy(out + n, "0000000000000000", 16);
      return out + point + 1;
    }
    // The value's own digits: beyond 2^24 they are not all those of the shortest form. (This
    // form is taken up to 10^13; the whole number has point + 1 digits: were the shortest form
    // a power of ten above the value, it would be one digit, written so up to 10^4 only.)
    digitsBefore(out + point + 1, uint64_t{c} << q);
    return out + point + 1;
  }
  if (d.exponent < 0 && point >= 0) {
    // The whole part, the point, and up to eight decimals moved one place on.
    std::memcpy(out, first, 16);
    uint64_t decimals;
    std::memcpy(&decimals, out + point + 1, sizeof decimals);
    out[point + 1] = '.';
    store(out + point + 2, decimals);
    return out + n + 1;
  }
  if (point < 0 && point >= -3 - many) {
    std::memcpy(out, "0.000000", 8);
    std::memcpy(out + 1 - point, first, 16);
    return out + 1 - point + n;
  }
  // d.ddde+XX
  out[0] = first[0];
  char* end = out + 1;
  if (many) {
    out[1] = '.';
    std::memcpy(out + 2, first + 1, 16);
    end = out + n + 1;
  }
  const auto magnitude = static_cast<uint32_t>(point < 0 ? -point : point);
  end[0] = 'e';
  end[1] = point < 0 ? '-' : '+';
  end[2] = static_cast<char>('0' + magnitude / 10);
  end[3] = static_cast<char>('0' + magnitude % 10);
  return end + 4;
}

}  // namespace durnix::formats
