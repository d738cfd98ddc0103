/*
 * Wraps a pthread condition variable and adds a flag that remembers a signal sent while nobody
 * waits. signal sets the flag, and the next wait consumes it at once instead of blocking; several
 * early signals count as one. Neither wait reports why it ended, so callers must test their own
 * condition again.
 */
#include "platform/condition.h"

#include <sys/time.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace varnik {

namespace {

constexpr long nanoseconds_per_second = 1000000000;

timespec deadline_after(const duration& timeout) {
  timeval now{};
  gettimeofday(&now, nullptr);
  return condition_deadline(now.tv_sec, now.tv_usec, timeout);
}

}  // namespace

timespec condition_deadline(std::int64_t now_seconds, std::int64_t now_microseconds, const duration& timeout) {
  timespec deadline{};
  // A 32-bit time_t cannot hold a deadline decades away: such a wait ends at the latest time it can hold.
  constexpr std::int64_t latest_seconds = std::numeric_limits<time_t>::max() - 1;
  // The limit is one below the maximum so that the carry below cannot overflow.
  deadline.tv_sec = static_cast<time_t>(std::min(now_seconds + timeout.seconds(), latest_seconds));
  // Both parts are under one second, so a single carry is enough: 900000 us plus 200000000 ns
  // gives 1100000000, stored as 100000000 with one second more.
  deadline.tv_nsec = static_cast<long>(now_microseconds * 1000 + timeout.nanoseconds() % nanoseconds_per_second);
  if (deadline.tv_nsec >= nanoseconds_per_second) {
    deadline.tv_nsec -= nanoseconds_per_second;
    ++deadline.tv_sec;
  } else if (deadline.tv_nsec < 0) {  // a negative timeout: a deadline already passed
    deadline.tv_nsec += nanoseconds_per_second;
    --deadline.tv_sec;
  }
  return deadline;
}

// Default attributes select the realtime clock, the one deadline_after reads through gettimeofday.
condition::condition() { pthread_cond_init(&handle_, nullptr); }
condition::~condition() { pthread_cond_destroy(&handle_); }

void condition::signal() {
  signalled_ = true;
  pthread_cond_signal(&handle_);
}

void condition::wait(scoped_lock& lock) {
  if (signalled_) {
    signalled_ = false;
    return;
  }
  while (pthread_cond_wait(&handle_, lock.get_mutex().native_handle()) == EINTR) {
  }
  signalled_ = false;
}

void condition::wait(scoped_lock& lock, const duration& timeout) {
  if (timeout.is_infinity()) {
    wait(lock);
    return;
  }
  if (signalled_) {
    signalled_ = false;
    return;
  }
  timespec deadline = deadline_after(timeout);
  while (pthread_cond_timedwait(&handle_, lock.get_mutex().native_handle(), &deadline) == EINTR) {
    deadline = deadline_after(timeout);
  }
  signalled_ = false;
}

}  // namespace varnik
