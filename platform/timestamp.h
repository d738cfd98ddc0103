#pragma once
// A point in time: microseconds since the Unix epoch, read from the wall clock.

#include <cstdint>

#include "platform/duration.h"

namespace varnik {

class timestamp {
 public:
  constexpr timestamp() = default;
  static timestamp now();
  static constexpr timestamp from_microseconds(std::int64_t us) { return timestamp(us); }

  std::int64_t microseconds() const { return us_; }

  duration operator-(const timestamp& earlier) const { return duration::microseconds(us_ - earlier.us_); }
  timestamp operator+(const duration& d) const { return timestamp(us_ + d.ticks()); }
  timestamp& operator+=(const duration& d) { return *this = *this + d; }

  friend bool operator==(const timestamp&, const timestamp&) = default;
  friend auto operator<=>(const timestamp&, const timestamp&) = default;

 private:
  explicit constexpr timestamp(std::int64_t us) : us_(us) {}
  std::int64_t us_ = 0;
};

// Sleeps the calling thread for the given span (nothing for zero or negative spans).
void sleep_for(const duration& d);

}  // namespace varnik
