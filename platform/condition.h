#pragma once
// A condition variable that remembers one signal given while nobody waited.

#include <pthread.h>

#include <atomic>

#include "platform/duration.h"
#include "platform/mutex.h"

namespace varnik {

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
