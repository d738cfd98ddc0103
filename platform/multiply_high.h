#pragma once
// The high word of a 64 x 64-bit product: (a * b) >> 64 without losing the carry. It maps a
// 64-bit hash onto [0, n) as hash * n / 2^64, which spreads the hashes evenly over any count
// and costs one multiplication where a remainder would cost a division.
#include <cstdint>

namespace varnik {

// From 32-bit halves, for processors without a 128-bit product (32-bit ARM).
constexpr std::uint64_t multiply_high_by_halves(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t low_half = 0xffffffff;
  const std::uint64_t a_low = a & low_half, a_high = a >> 32;
  const std::uint64_t b_low = b & low_half, b_high = b >> 32;
  const std::uint64_t low_by_low = a_low * b_low;
  const std::uint64_t high_by_low = a_high * b_low;
  const std::uint64_t low_by_high = a_low * b_high;
  // The middle column: both cross products' low halves and the carry out of the lowest word.
  const std::uint64_t middle = (low_by_low >> 32) + (high_by_low & low_half) + (low_by_high & low_half);
  return a_high * b_high + (high_by_low >> 32) + (low_by_high >> 32) + (middle >> 32);
}

constexpr std::uint64_t multiply_high(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
  __extension__ using product = unsigned __int128;
  return static_cast<std::uint64_t>((static_cast<product>(a) * b) >> 64);
#else
  return multiply_high_by_halves(a, b);
#endif
}

}  // namespace varnik
