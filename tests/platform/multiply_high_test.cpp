#include "platform/multiply_high.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace varnik {
namespace {

constexpr std::uint64_t all_ones = ~std::uint64_t{0};

TEST(MultiplyHigh, TheHighWordOfTheProduct) {
  const struct {
    std::uint64_t a, b, high;
  } rows[] = {
      {0, all_ones, 0},
      {all_ones, 1, 0},
      {std::uint64_t{1} << 32, std::uint64_t{1} << 32, 1},
      {all_ones, all_ones, all_ones - 1},  // (2^64 - 1)^2 = 2^128 - 2^65 + 1
      {all_ones, 81920, 81919},  // the largest hash falls into the last bucket
      {std::uint64_t{1} << 63, 81920, 40960},  // the middle hash into the middle one
      {0xffff'ffff'0000'0000ULL, 0xffff'ffff'0000'0000ULL, 0xffff'fffe'0000'0001ULL},
      {0x8000'0000'ffff'ffffULL, 0xffff'ffffULL, 0x8000'0000ULL},  // a carry out of the middle column
      {0x9e37'79b9'7f4a'7c15ULL, 0xbf58'476d'1ce4'e5b9ULL, 0x7641'f308'0ff9'2329ULL},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(multiply_high(r.a, r.b), r.high) << r.a << " * " << r.b;
    EXPECT_EQ(multiply_high_by_halves(r.a, r.b), r.high) << r.a << " * " << r.b;
  }
}

// hash * n / 2^64 lies in [0, n) and gives every one of n buckets its share of the hashes,
// for counts that are not powers of two as for those that are.
TEST(MultiplyHigh, SpreadsHashesEvenlyOverAnyCount) {
  std::mt19937_64 random(7);
  for (std::uint64_t count : {std::uint64_t{5}, std::uint64_t{64}, std::uint64_t{81}}) {
    std::uint64_t hits[81] = {};
    constexpr int draws = 81000;
    for (int i = 0; i < draws; ++i) {
      const std::uint64_t hash = random();
      const std::uint64_t bucket = multiply_high(hash, count);
      ASSERT_LT(bucket, count);
      ASSERT_EQ(multiply_high_by_halves(hash, count), bucket);
      ++hits[bucket];
    }
    for (std::uint64_t b = 0; b < count; ++b) {
      EXPECT_GT(hits[b] * count * 10, draws * 8u) << count << " buckets, bucket " << b;
      EXPECT_LT(hits[b] * count * 10, draws * 12u) << count << " buckets, bucket " << b;
    }
  }
}

}  // namespace
}  // namespace varnik
