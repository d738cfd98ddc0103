/*
 * Implements arithmetic and unit conversion for spans counted in microsecond ticks. Conversions
 * between units mostly go through scale_ticks(), which cancels common factors before multiplying,
 * and divisions truncate toward zero. INT64_MAX stands for infinity, so the operators and the
 * conversions out of ticks test for it before calculating: it absorbs addition and scaling, and
 * throws where no meaningful result exists.
 */
#include "platform/duration.h"

#include <stdexcept>

namespace varnik {

namespace {

// The largest product of powers of two and five that divides both numbers.
std::int64_t common_twos_and_fives(std::int64_t x, std::int64_t y) {
  std::int64_t factor = 1;
  // p becomes 0 once another doubling would overflow, which ends the loop even when both numbers
  // are 0.
  for (std::int64_t p = 2; p != 0 && x % p == 0 && y % p == 0; p = p <= INT64_MAX / 2 ? p * 2 : 0) factor = p;
  std::int64_t fives = 1;
  for (std::int64_t p = 5; p != 0 && x % p == 0 && y % p == 0; p = p <= INT64_MAX / 5 ? p * 5 : 0) fives = p;
  // Powers of two and of five are coprime, so both divide x and y together.
  return factor * fives;
}

}  // namespace

// Needs a nonzero c, and a * b must fit 64 bits after the cancelling. For 100 ms, (100, 1000000,
// 1000) cancels to 100 * 1000 / 1 = 100000 ticks; for 2500 ticks in milliseconds, (2500, 1000,
// 1000000) cancels to 5 * 1 / 2 = 2.
std::int64_t scale_ticks(std::int64_t a, std::int64_t b, std::int64_t c) {
  const std::int64_t g1 = common_twos_and_fives(b, c);
  b /= g1;
  c /= g1;
  const std::int64_t g2 = common_twos_and_fives(a, c);
  a /= g2;
  c /= g2;
  return a * b / c;
}

duration duration::hours(std::uint64_t n) { return duration(static_cast<std::int64_t>(n) * ticks_per_second * 3600); }
duration duration::minutes(std::uint64_t n) { return duration(static_cast<std::int64_t>(n) * ticks_per_second * 60); }
duration duration::seconds(std::uint64_t n) { return duration(static_cast<std::int64_t>(n) * ticks_per_second); }
duration duration::milliseconds(std::uint64_t n) {
  return duration(scale_ticks(static_cast<std::int64_t>(n), ticks_per_second, 1000));
}
// INT64_MAX passed here gives the infinite duration.
duration duration::microseconds(std::int64_t n) { return duration(n); }
duration duration::infinity() { return duration(infinite_ticks); }

std::int64_t duration::picoseconds() const {
  if (is_infinity()) throw std::domain_error("Cannot express infinity in terms of picoseconds");
  return scale_ticks(ticks_, 1000000000000, ticks_per_second);
}

std::int64_t duration::nanoseconds() const {
  if (is_infinity()) throw std::domain_error("Cannot express infinity in terms of nanoseconds");
  return scale_ticks(ticks_, 1000000000, ticks_per_second);
}

std::int64_t duration::milliseconds() const {
  if (is_infinity()) throw std::domain_error("Cannot express infinity in terms of milliseconds");
  return scale_ticks(ticks_, 1000, ticks_per_second);
}

std::int64_t duration::seconds() const {
  if (is_infinity()) throw std::domain_error("Cannot express infinity in terms of seconds");
  return ticks_ / ticks_per_second;
}

// Infinity is positive, so it comes back unchanged.
duration duration::absolute() const { return is_negative() ? duration(-ticks_) : *this; }

std::uint64_t duration::get_items_per_second(std::uint64_t items) const {
  // An empty span would divide by zero; it reports no rate, like the infinite one.
  if (is_infinity() || empty()) return 0;
  // 1000 items in 500000 ticks: 1000 * 2 / 1 = 2000 per second.
  return static_cast<std::uint64_t>(scale_ticks(static_cast<std::int64_t>(items), ticks_per_second, ticks_));
}

duration duration::operator+(const duration& other) const {
  if (is_infinity() || other.is_infinity()) return infinity();
  return duration(ticks_ + other.ticks_);
}

duration duration::operator-(const duration& other) const {
  // Tested first, so infinity minus infinity throws as well.
  if (other.is_infinity()) throw std::domain_error("duration: Cannot subtract infinity");
  if (is_infinity()) return infinity();
  return duration(ticks_ - other.ticks_);
}

duration duration::operator*(std::int64_t factor) const {
  // Infinity stays infinity even for a zero or negative factor.
  if (is_infinity()) return infinity();
  return duration(ticks_ * factor);
}

duration duration::operator/(std::int64_t divisor) const {
  if (divisor == 0) throw std::domain_error("Trying to divide by zero");
  if (is_infinity()) return infinity();
  return duration(ticks_ / divisor);
}

duration duration::operator-() const {
  if (is_infinity()) throw std::domain_error("Cannot negate infinity()");
  return duration(-ticks_);
}

}  // namespace varnik
