/*
 * Exercises the clock, the mutex with its scoped lock, the condition and the thread wrapper, first
 * alone and then together. A condition stores at most one pending signal, which the next wait
 * consumes; waits are made with the lock held. Time limits are checked against real elapsed time,
 * with exact lower bounds and generous upper ones for a busy machine. In the thread tests a worker
 * sets a flag under the shared mutex and signals, while the test thread waits for that flag.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/condition.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "platform/timestamp.h"

namespace varnik {
namespace {

TEST(Timestamp, ClockMovesForwardAndArithmeticIsInMicroseconds) {
  const timestamp before = timestamp::now();
  sleep_for(duration::milliseconds(2));
  const timestamp after = timestamp::now();
  EXPECT_LT(before, after);
  // A sleep may run long but not short, so only the lower bound is tested.
  EXPECT_GE((after - before).ticks(), 2000);
  EXPECT_EQ((before + duration::seconds(1)) - before, duration::seconds(1));
  EXPECT_EQ(timestamp::from_microseconds(5) - timestamp::from_microseconds(9), duration::microseconds(-4));
  EXPECT_EQ(timestamp(), timestamp::from_microseconds(0));
}

TEST(Condition, RemembersOneSignalGivenBeforeTheWait) {
  mutex m;
  scoped_lock lock(m);
  condition cond;
  cond.signal();
  cond.signal();  // two signals without a waiter count as one
  const timestamp start = timestamp::now();
  // This wait has no timeout, so if the earlier signal were lost the test would hang here instead
  // of failing.
  cond.wait(lock);  // returns at once
  EXPECT_LT((timestamp::now() - start).milliseconds(), 100);
  // The signal was used up: a second wait blocks until its timeout.
  const timestamp second = timestamp::now();
  cond.wait(lock, duration::milliseconds(30));
  EXPECT_GE((timestamp::now() - second).milliseconds(), 30);
}

// Nothing signals in this test, so each wait has to end through its deadline. The elapsed time is
// truncated to whole milliseconds, which means that waking even slightly early would show up as
// one too few.
TEST(Condition, TimedWaitLastsAtLeastItsTimeout) {
  mutex m;
  scoped_lock lock(m);
  condition cond;
  for (const std::uint64_t ms : {0u, 1u, 20u, 350u}) {
    const timestamp start = timestamp::now();
    cond.wait(lock, duration::milliseconds(ms));
    const std::int64_t waited = (timestamp::now() - start).milliseconds();
    EXPECT_GE(waited, static_cast<std::int64_t>(ms));
    EXPECT_LT(waited, static_cast<std::int64_t>(ms) + 200) << "timeout " << ms;
  }
  // A negative timeout is a deadline already passed.
  const timestamp start = timestamp::now();
  cond.wait(lock, -duration::milliseconds(500));
  EXPECT_LT((timestamp::now() - start).milliseconds(), 100);
}

// A wall-clock time split into seconds and microseconds, a timeout, and the absolute deadline
// expected from them.
struct deadline_case {
  std::int64_t now_seconds, now_microseconds;
  duration timeout;
  std::int64_t seconds, nanoseconds;
};

// For the third row, 100.999999 s plus 2.001 s is 103.000999 s: the microseconds overflow into
// another second and 999000 ns remain. The last row borrows instead, 100.25 - 0.5 = 99.75, because
// tv_nsec must stay within 0 to 999999999 even when the timeout is negative.
TEST(Condition, DeadlineCarriesWholeSecondsOutOfTheNanoseconds) {
  const deadline_case cases[] = {
      {100, 0, duration::milliseconds(250), 100, 250000000},
      {100, 500000, duration::milliseconds(500), 101, 0},  // exactly one second of nanoseconds
      {100, 999999, duration::milliseconds(2001), 103, 999000},
      {100, 250000, duration::seconds(3), 103, 250000000},
      {100, 250000, duration(), 100, 250000000},
      {100, 250000, -duration::milliseconds(500), 99, 750000000},
  };
  for (const auto& c : cases) {
    const timespec deadline = condition_deadline(c.now_seconds, c.now_microseconds, c.timeout);
    EXPECT_EQ(deadline.tv_sec, c.seconds) << c.timeout.ticks();
    EXPECT_EQ(deadline.tv_nsec, c.nanoseconds) << c.timeout.ticks();
  }
}

// Holds references only, so the mutex, condition and flag must outlive the running thread; the
// tests declare them before the worker and join it before they go away.
class flag_thread : public thread {
 public:
  flag_thread(mutex& m, condition& c, bool& ready) : m_(m), c_(c), ready_(ready) {}
  void run() override {
    runs.fetch_add(1);
    scoped_lock lock(m_);
    ready_ = true;
    c_.signal();
  }
  // Atomic because it is incremented before the mutex is taken.
  std::atomic<int> runs{0};

 private:
  mutex& m_;
  condition& c_;
  bool& ready_;
};

TEST(Thread, SignalFromAnotherThreadWakesTheWaiter) {
  mutex m;
  condition cond;
  bool ready = false;
  flag_thread worker(m, cond, ready);
  {
    // Taking the lock before spawning keeps the worker from setting the flag until the wait
    // releases the mutex. The flag, not the wakeup, decides when waiting ends.
    scoped_lock lock(m);
    worker.spawn();
    while (!ready) cond.wait(lock);
  }
  worker.join();
  EXPECT_EQ(worker.runs.load(), 1);
}

TEST(Thread, JoinWithoutStartAndRespawnAfterTheEnd) {
  mutex m;
  condition cond;
  bool ready = false;
  flag_thread worker(m, cond, ready);
  // Joining is harmless before the first start and, as the repeated call below shows, after the
  // thread has already been joined.
  worker.join();  // never started: returns at once
  worker.spawn();
  worker.spawn();  // joins the first run, then starts again
  worker.join();
  worker.join();
  EXPECT_EQ(worker.runs.load(), 2);
}

TEST(ScopedLock, UnlockAndRelock) {
  mutex m;
  scoped_lock lock(m);
  EXPECT_TRUE(lock.locked());
  lock.unlock();
  EXPECT_FALSE(lock.locked());
  // Trying the native mutex tests its real state, not just what the scoped lock reports. Success
  // means this thread now owns it, so it has to be given back before lock.lock(), which would
  // otherwise wait for its own thread.
  EXPECT_EQ(pthread_mutex_trylock(m.native_handle()), 0);  // really released
  pthread_mutex_unlock(m.native_handle());
  lock.lock();
  EXPECT_TRUE(lock.locked());
  EXPECT_NE(pthread_mutex_trylock(m.native_handle()), 0);
}

}  // namespace
}  // namespace varnik
