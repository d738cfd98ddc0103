#include "engine/time_management.h"

#include <algorithm>

namespace varnik {

namespace {

// Beside the move overhead and the lag the deadline keeps a thirty-second of the clock back: room
// for the stalls of a loaded machine when a move may take nearly all of the clock (one move to go).
constexpr std::int64_t stall_reserve_divisor = 32;

// time less the reserve, but never less than half of time: a clock shorter than the move overhead
// still leaves a search that answers at once instead of none.
duration less_reserve(duration time, duration reserve) {
  const duration half = time / 2;
  return time - (reserve < half ? reserve : half);
}

// A game is first expected to last this many plies in all, and never fewer than the floor of
// moves more, however long it has gone on.
constexpr std::int64_t expected_game_plies = 81;
constexpr std::int64_t fewest_moves_left = 20;

}  // namespace

time_budget fixed_time_budget(duration time, duration reserve) {
  return {duration::infinity(), less_reserve(time, reserve)};
}

time_budget clock_budget(duration remaining, duration increment, std::int64_t moves, duration& saved,
                         duration move_overhead, duration lag) {
  if (remaining.is_infinity()) return {};
  if (remaining.is_negative()) remaining = duration();
  time_budget budget;
  budget.deadline = less_reserve(remaining, move_overhead + lag + remaining / stall_reserve_divisor);
  const duration usable = less_reserve(remaining, move_overhead);
  if (saved > usable) saved = duration();
  duration share = (usable - saved) / moves + saved;
  if (!increment.empty() && share + increment < budget.deadline) share += increment;
  // The lag is paid on top of the search; spending more than the increment brings back would
  // leave the clock below the move overhead.
  share -= lag;
  const duration keeps_overhead = remaining + increment - move_overhead - lag;
  if (keeps_overhead < share) share = keeps_overhead;
  if (share.is_negative()) share = duration();
  budget.time_limit = share < budget.deadline ? share : budget.deadline;
  return budget;
}

std::int64_t estimated_moves_left(std::int64_t plies) {
  return std::max<std::int64_t>(fewest_moves_left, (expected_game_plies - plies) / 2);
}

std::int64_t moves_to_last(std::int64_t estimate, std::int64_t to_control, std::int64_t plies, bool increment) {
  if (to_control > 0) return std::min(estimate, to_control);
  return increment ? estimate : std::max(estimate, plies / 2);
}

void update_saved_time(duration time_limit, duration elapsed, duration extra, duration& saved, duration& move_overhead,
                       std::ostream& log) {
  if (time_limit.is_infinity() || elapsed.is_negative()) {
    saved = duration();
    return;
  }
  if (elapsed < time_limit) {
    saved = (time_limit - elapsed) / 2;
    return;
  }
  saved = duration();
  if (time_limit + extra < elapsed) {
    const duration estimate = elapsed - time_limit - extra;
    // The move overhead only ever grows: one fast move says nothing about the next slow one.
    if (estimate > move_overhead) {
      log << "Updating move overhead from " << move_overhead.milliseconds() << " ms to " << estimate.milliseconds()
          << " ms " << std::endl;
      move_overhead = estimate;
    }
  }
}

}  // namespace varnik
