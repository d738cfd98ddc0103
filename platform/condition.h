#pragma once
// A condition variable that remembers one signal given while nobody waited.

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>

#include "platform/duration.h"
#include "platform/mutex.h"

namespace varnik {

// The absolute deadline `timeout` after the wall-clock time now_seconds + now_microseconds;
// the nanoseconds are kept below one second by carrying into the seconds.
timespec condition_deadline(std::int64_t now_seconds, std::int64_t now_microseconds, const duration& timeout);

class condition {
 public:
  condition();
  ~condition();
  condition(const condition&) = delete;
  condition& operator=(const condition&) = delete;

  // Remembers the signal and wakes one waiter.
  void signal();
  // Returns at once when a signal is remembered; otherwise waits. Clears the signal either way.
  // May also return spuriously: callers test their own state in a loop.
  void wait(scoped_lock& lock);
  // As wait(), ending at the latest after the timeout (an infinite timeout waits without limit).
  void wait(scoped_lock& lock, const duration& timeout);

 private:
  pthread_cond_t handle_;
  std::atomic<bool> signalled_{false};  // atomic: a signal may come from a thread without the lock
};

}  // namespace varnik
