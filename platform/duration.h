#pragma once
// A signed span of time in microseconds, with one distinguished infinite value
// that the clocks and protocols use to mean "no limit".

#include <compare>
#include <cstdint>

namespace varnik {

class duration {
 public:
  static constexpr std::int64_t ticks_per_second = 1000000;
  static constexpr std::int64_t infinite_ticks = INT64_MAX;

  constexpr duration() = default;

  static duration hours(std::uint64_t n);
  static duration minutes(std::uint64_t n);
  static duration seconds(std::uint64_t n);
  static duration milliseconds(std::uint64_t n);
  static duration microseconds(std::int64_t n);  // raw ticks
  static duration infinity();

  // Each throws std::domain_error on the infinite duration.
  std::int64_t picoseconds() const;
  std::int64_t nanoseconds() const;
  std::int64_t milliseconds() const;
  std::int64_t seconds() const;

  std::int64_t ticks() const { return ticks_; }
  bool is_infinity() const { return ticks_ == infinite_ticks; }
  bool empty() const { return ticks_ == 0; }
  bool is_negative() const { return ticks_ < 0; }
  duration absolute() const;
  // Items per second over this span; 0 for the infinite and for the empty span.
  std::uint64_t get_items_per_second(std::uint64_t items) const;

  duration operator+(const duration& other) const;
  duration operator-(const duration& other) const;
  duration operator*(std::int64_t factor) const;
  duration operator/(std::int64_t divisor) const;
  duration operator-() const;
  duration& operator+=(const duration& other) { return *this = *this + other; }
  duration& operator-=(const duration& other) { return *this = *this - other; }
  duration& operator*=(std::int64_t factor) { return *this = *this * factor; }
  duration& operator/=(std::int64_t divisor) { return *this = *this / divisor; }

  friend bool operator==(const duration&, const duration&) = default;
  friend auto operator<=>(const duration&, const duration&) = default;

 private:
  explicit constexpr duration(std::int64_t ticks) : ticks_(ticks) {}
  std::int64_t ticks_ = 0;
};

// a * b / c, cancelling the common powers of two and five first so that
// unit conversions between powers of ten never overflow needlessly.
std::int64_t scale_ticks(std::int64_t a, std::int64_t b, std::int64_t c);

}  // namespace varnik
