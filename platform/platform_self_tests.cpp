/*
 * Checks the clock, duration and condition classes against real time, so the results depend on the
 * machine's load and on wall-clock adjustments. Each check announces itself with begin_test(),
 * reports mismatches through fail_test() and closes with test_passed().
 */
#include "platform/platform_self_tests.h"

#include <iostream>

#include "platform/condition.h"
#include "platform/mutex.h"
#include "platform/timestamp.h"
#include "shell/self_test.h"

namespace varnik {

void check_time_classes() {
  begin_test("time classes");
  const timestamp t = timestamp::now();
  const timestamp t2 = timestamp::now();
  const timestamp t3 = t2;
  // Consecutive readings may be equal; the sleep is there to make t4 strictly later than t3.
  sleep_for(duration::milliseconds(2));
  const timestamp t4 = timestamp::now();
  if (t > t2) fail_test("Timestamp error: t > t2");
  if (t2 != t3) fail_test("Timestamp error: t2 != t3");
  if (t4 <= t3) fail_test("Timestamp error: t4 <= t3");
  if (t3 >= t4) fail_test("Timestamp error: t3 >= t4");
  const duration hundred_ms = duration::milliseconds(100);
  if (hundred_ms.seconds() != 0) fail_test("duration::milliseconds(100).seconds() != 0");
  if (hundred_ms.nanoseconds() != 100000000) fail_test("duration::milliseconds(100).nanoseconds() != 100000000");
  test_passed();
}

void check_condition_wait() {
  begin_test("condition wait");
  mutex m;
  scoped_lock lock(m);
  condition cond;
  for (std::int64_t timeout_ms = 100; timeout_ms <= 1000; timeout_ms += 100) {
    const timestamp start = timestamp::now();
    // Nobody signals cond, so only the timeout should end this wait.
    cond.wait(lock, duration::milliseconds(static_cast<std::uint64_t>(timeout_ms)));
    const std::int64_t waited_ms = (timestamp::now() - start).milliseconds();
    // Up to 1 ms late passes silently. For a 100 ms timeout, 105 ms is printed but tolerated, and
    // 111 ms fails the test.
    if (waited_ms <= timeout_ms + 1 && waited_ms >= timeout_ms) continue;
    std::cerr << "Expected to wait: " << timeout_ms << " ms" << std::endl;
    std::cerr << "Actually waited:  " << waited_ms << " ms" << std::endl;
    if (waited_ms < timeout_ms) {
      std::cerr << "If there has been a leap second since last reboot, update your kernel and reboot!." << std::endl;
    }
    if (waited_ms > timeout_ms + 10 || waited_ms < timeout_ms - 10) fail_test("Difference is more than 10ms");
  }
  test_passed();
}

}  // namespace varnik
