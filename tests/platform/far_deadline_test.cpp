// Deadlines beyond what the platform's time_t holds (a 32-bit time_t ends in 2038).
#include <gtest/gtest.h>

#include <ctime>

#include "platform/condition.h"

namespace varnik {
namespace {

TEST(Condition, DeadlineFarAwayStaysInTheFuture) {
  const std::int64_t now = 1800000000;  // a wall-clock time in 2027
  const duration timeouts[] = {duration::seconds(1000000000), duration::milliseconds(1000000000000)};
  for (const duration& timeout : timeouts) {
    const timespec deadline = condition_deadline(now, 999999, timeout);
    EXPECT_GT(static_cast<std::int64_t>(deadline.tv_sec), now) << timeout.ticks();
    EXPECT_GE(deadline.tv_nsec, 0);
    EXPECT_LT(deadline.tv_nsec, 1000000000);
  }
}

}  // namespace
}  // namespace varnik
