#include "search/iteration_time_rules.h"

#include <cstdint>

namespace varnik {

namespace {

// Extra time for a changed best move: only under a time limit of at least this many seconds, from
// this iteration on (earlier ones change their minds cheaply), once this share of the limit is used,
// and then this share of the limit.
constexpr std::int64_t extra_time_least_limit_s = 1;
constexpr int extra_time_first_iteration = 5;
constexpr std::int64_t extra_time_after_share = 10;  // a tenth
constexpr std::int64_t extra_time_share = 3;  // a third
// No iteration starts once three fifths of the limit are used: it would rarely end in time.
constexpr std::int64_t last_start_fifths = 3;

}  // namespace

duration working_limit(const time_budget& budget) {
  return budget.time_limit < budget.deadline ? budget.time_limit : budget.deadline;
}

duration pv_change_extra_time(duration time_limit, duration deadline, duration working_limit, int iteration,
                              duration elapsed) {
  if (time_limit.is_infinity() || working_limit.is_infinity() || time_limit.seconds() < extra_time_least_limit_s ||
      iteration < extra_time_first_iteration || elapsed < time_limit / extra_time_after_share)
    return duration();
  duration extra = time_limit / extra_time_share;
  if (!deadline.is_infinity() && working_limit + extra > deadline) extra = deadline - working_limit;
  return extra.milliseconds() > 0 ? extra : duration();
}

bool too_late_for_next_iteration(duration time_limit, duration working_limit, duration elapsed) {
  return !time_limit.is_infinity() && elapsed > working_limit * last_start_fifths / 5;
}

}  // namespace varnik
