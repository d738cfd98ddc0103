#pragma once
// What one search may spend, and the rules the search applies to it between its iterations.
#include "platform/duration.h"

namespace varnik {

// What one search may spend: the time it should take and the time it must never exceed, both
// counted from the command that started it; infinite = no such limit.
struct time_budget {
  duration time_limit = duration::infinity();
  duration deadline = duration::infinity();
};

// The limit the driver aborts at: the time limit if one is given, else the deadline, never past
// the deadline.
duration working_limit(const time_budget& budget);

// Rules the search driver applies after each iteration. working_limit is the limit the driver
// aborts at: the time limit if one is given, else the deadline.
// Extra time when the best move changed after the iteration; zero when none is granted.
duration pv_change_extra_time(duration time_limit, duration deadline, duration working_limit, int iteration,
                              duration elapsed);
// The 3/5 rule: with a time limit, no new iteration once 3/5 of the working limit is used.
bool too_late_for_next_iteration(duration time_limit, duration working_limit, duration elapsed);

}  // namespace varnik
