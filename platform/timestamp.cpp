/*
 * Reads the wall clock in microseconds and sleeps through nanosleep.
 */
#include "platform/timestamp.h"

#include <sys/time.h>
#include <time.h>

#include <cerrno>

namespace varnik {

timestamp timestamp::now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return timestamp(static_cast<std::int64_t>(tv.tv_sec) * duration::ticks_per_second + tv.tv_usec);
}

void sleep_for(const duration& d) {
  if (d.is_infinity() || d.ticks() <= 0) return;
  timespec remaining{static_cast<time_t>(d.ticks() / duration::ticks_per_second),
                     static_cast<long>(d.ticks() % duration::ticks_per_second * 1000)};
  // A signal handler ends nanosleep early with EINTR and leaves the unslept time in remaining, so
  // the loop sleeps just that.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace varnik
