/*
 * Pins down duration as a signed count of microsecond ticks with one special value, infinity. The
 * tests build values through the unit factories, convert them back, and run them through the
 * operators, comparing against literal numbers. Infinity absorbs finite operands when added,
 * scaled or reduced, and sorts last. Operations with no meaningful result throw std::domain_error,
 * and the exact message text is part of the contract.
 */
#include "platform/duration.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace varnik {
namespace {

TEST(Duration, FactoriesGiveMicrosecondTicks) {
  EXPECT_EQ(duration().ticks(), 0);
  EXPECT_EQ(duration::hours(1).ticks(), 3600000000LL);
  EXPECT_EQ(duration::minutes(2).ticks(), 120000000LL);
  EXPECT_EQ(duration::seconds(3).ticks(), 3000000LL);
  EXPECT_EQ(duration::milliseconds(7).ticks(), 7000LL);
  EXPECT_TRUE(duration::infinity().is_infinity());
  // One tick below the 64-bit maximum is still an ordinary finite value, so code that clamps long
  // spans must not treat everything large as infinite.
  EXPECT_FALSE(duration::microseconds(INT64_MAX - 1).is_infinity());
}

// Going to a coarser unit drops the fraction on either side of zero: -1500 microseconds gives -1
// millisecond, where rounding down would give -2.
TEST(Duration, ConversionsTruncateTowardZero) {
  const duration d = duration::milliseconds(1500);
  EXPECT_EQ(d.seconds(), 1);
  EXPECT_EQ(d.milliseconds(), 1500);
  EXPECT_EQ(d.nanoseconds(), 1500000000LL);
  EXPECT_EQ(d.picoseconds(), 1500000000000LL);
  EXPECT_EQ(duration::microseconds(999).milliseconds(), 0);
  EXPECT_EQ(duration::milliseconds(100).seconds(), 0);
  EXPECT_EQ(duration::milliseconds(100).nanoseconds(), 100000000LL);

  const duration negative = duration::microseconds(-1500);
  EXPECT_TRUE(negative.is_negative());
  EXPECT_EQ(negative.milliseconds(), -1);
  // The sign is lost here, since -0.0015 seconds becomes 0; ask is_negative() about the duration
  // itself, not about a converted value.
  EXPECT_EQ(negative.seconds(), 0);
  EXPECT_EQ(negative.absolute().ticks(), 1500);
  EXPECT_EQ(duration::microseconds(1500).absolute().ticks(), 1500);
}

TEST(Duration, ScalingAvoidsIntermediateOverflow) {
  // A product of the raw values would overflow; the common powers of ten cancel first.
  const std::int64_t big = INT64_MAX / 1000 - 1;
  // big * 1000 still fits in 64 bits, but a route that multiplied by a larger factor before
  // dividing would not.
  EXPECT_EQ(duration::microseconds(big).nanoseconds(), big * 1000);
  EXPECT_EQ(duration::milliseconds(static_cast<std::uint64_t>(big)).ticks(), big * 1000);
  // 1000 / 1000000 reduces to 1 / 1000, leaving a single division; multiplying by 1000 first would
  // exceed the 64-bit range.
  EXPECT_EQ(scale_ticks(INT64_MAX - 7, 1000, 1000000), (INT64_MAX - 7) / 1000);
  EXPECT_EQ(scale_ticks(0, 1000, 1000000), 0);
  EXPECT_EQ(scale_ticks(7, 3, 2), 10);  // no common factor: plain 21 / 2
}

TEST(Duration, ArithmeticWithInfinity) {
  const duration inf = duration::infinity();
  const duration second = duration::seconds(1);
  EXPECT_TRUE((inf + second).is_infinity());
  EXPECT_TRUE((second + inf).is_infinity());
  EXPECT_TRUE((inf - second).is_infinity());
  EXPECT_TRUE((inf * 3).is_infinity());
  EXPECT_TRUE((inf / 3).is_infinity());
  EXPECT_EQ((second + second).ticks(), 2000000);
  EXPECT_EQ((second - duration::seconds(3)).ticks(), -2000000);
  EXPECT_EQ((second * -2).ticks(), -2000000);
  // -3.5 becomes -3, the same truncation toward zero as in the conversions.
  EXPECT_EQ((duration::microseconds(-7) / 2).ticks(), -3);
  EXPECT_EQ((-second).ticks(), -1000000);

  // In seconds the steps run 1, 2, 6, 5, 1, so a compound operator that failed to update d would
  // change the final tick count.
  duration d = second;
  d += second;
  d *= 3;
  d -= second;
  d /= 5;
  EXPECT_EQ(d.ticks(), 1000000);
}

TEST(Duration, ComparisonsOrderInfinityLast) {
  EXPECT_GT(duration::infinity(), duration::hours(1000000));
  EXPECT_EQ(duration::infinity(), duration::infinity());
  EXPECT_LT(duration::microseconds(-1), duration());
  EXPECT_LE(duration::seconds(1), duration::milliseconds(1000));
  EXPECT_NE(duration::seconds(1), duration::milliseconds(1001));
  EXPECT_TRUE(duration().empty());
  EXPECT_FALSE(duration::microseconds(1).empty());
}

// One forbidden operation: action must throw with exactly message as its text, and what labels the
// row in a failure report.
struct domain_error_case {
  const char* what;
  std::function<void()> action;
  const char* message;
};

// Two rows are easy to get wrong: infinity minus infinity is refused although the left side is
// infinite, and the zero divisor is checked before infinity gets a chance to absorb the division.
TEST(Duration, MisuseOfInfinityThrowsWithItsMessage) {
  const duration inf = duration::infinity();
  const domain_error_case cases[] = {
      {"picoseconds", [&] { (void)inf.picoseconds(); }, "Cannot express infinity in terms of picoseconds"},
      {"nanoseconds", [&] { (void)inf.nanoseconds(); }, "Cannot express infinity in terms of nanoseconds"},
      {"milliseconds", [&] { (void)inf.milliseconds(); }, "Cannot express infinity in terms of milliseconds"},
      {"seconds", [&] { (void)inf.seconds(); }, "Cannot express infinity in terms of seconds"},
      {"subtract", [&] { (void)(duration::seconds(1) - inf); }, "duration: Cannot subtract infinity"},
      {"subtract from itself", [&] { (void)(inf - inf); }, "duration: Cannot subtract infinity"},
      {"divide infinity by zero", [&] { (void)(inf / 0); }, "Trying to divide by zero"},
      {"divide by zero", [&] { (void)(duration::seconds(1) / 0); }, "Trying to divide by zero"},
      {"negate", [&] { (void)(-inf); }, "Cannot negate infinity()"},
  };
  for (const auto& c : cases) {
    try {
      c.action();
      // This failure is not fatal, so the remaining rows still run.
      ADD_FAILURE() << c.what << " did not throw";
    } catch (const std::domain_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
}

// The rate is items * 1000000 / ticks: 1000 items in 250000 ticks give 4000. Infinite and empty
// spans both yield 0, so callers can pass an unmeasured time without dividing by zero.
TEST(Duration, ItemsPerSecond) {
  EXPECT_EQ(duration::milliseconds(250).get_items_per_second(1000), 4000u);
  EXPECT_EQ(duration::seconds(2).get_items_per_second(1000000), 500000u);
  EXPECT_EQ(duration::infinity().get_items_per_second(1000), 0u);
  EXPECT_EQ(duration().get_items_per_second(1000), 0u);
}

}  // namespace
}  // namespace varnik
