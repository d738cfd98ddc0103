#include "search/iteration_time_rules.h"

namespace varnik {

duration working_limit(const time_budget& budget) {
  return budget.time_limit < budget.deadline ? budget.time_limit : budget.deadline;
}

duration pv_change_extra_time(duration time_limit, duration deadline, duration working_limit, int iteration,
                              duration elapsed) {
  if (time_limit.is_infinity() || working_limit.is_infinity() || time_limit.seconds() < 1 || iteration < 5 ||
      elapsed < time_limit / 10)
    return duration();
  duration extra = time_limit / 3;
  if (!deadline.is_infinity() && working_limit + extra > deadline) extra = deadline - working_limit;
  return extra.milliseconds() > 0 ? extra : duration();
}

bool too_late_for_next_iteration(duration time_limit, duration working_limit, duration elapsed) {
  return !time_limit.is_infinity() && elapsed > working_limit * 3 / 5;
}

}  // namespace varnik
