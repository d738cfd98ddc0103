#include "search/time_management.h"

#include <algorithm>

#include "search/search_request.h"

namespace varnik {

namespace {

// Beside the overhead the deadline keeps a thirty-second of the clock back: room for the stalls
// of a loaded machine when a move may take nearly all of the clock (one move to go).
constexpr std::int64_t clock_reserve_divisor = 32;

// time less the reserve, but never less than half of time: a clock shorter than the overhead
// still leaves a search that answers at once instead of none.
duration less_reserve(duration time, duration reserve) {
  const duration half = time / 2;
  return time - (reserve < half ? reserve : half);
}

// The moves a game is expected still to last after plies: fewer as it goes on, never below 20.
std::int64_t estimated_moves_left(std::int64_t plies) { return std::max<std::int64_t>(20, (81 - plies) / 2); }

// The mean of the lags learned, none when the clock ran fast, at most the cap.
duration mean_lag(duration sum, std::int64_t count) {
  const duration cap = duration::milliseconds(max_learned_lag_ms);
  const duration mean = sum.is_negative() ? duration() : sum / count;
  return mean > cap ? cap : mean;
}

}  // namespace

duration working_limit(const time_budget& budget) {
  return budget.time_limit < budget.deadline ? budget.time_limit : budget.deadline;
}

time_budget fixed_time_budget(duration time, duration overhead) {
  return {duration::infinity(), less_reserve(time, overhead)};
}

time_budget clock_budget(duration remaining, duration increment, std::int64_t moves, duration& saved,
                         duration overhead, duration lag) {
  if (remaining.is_infinity()) return {};
  if (remaining.is_negative()) remaining = duration();
  time_budget budget;
  budget.deadline = less_reserve(remaining, overhead + lag + remaining / clock_reserve_divisor);
  const duration usable = less_reserve(remaining, overhead);
  if (saved > usable) saved = duration();
  duration share = (usable - saved) / moves + saved;
  if (!increment.empty() && share + increment < budget.deadline) share += increment;
  // The lag is paid on top of the search; spending more than the increment brings back would
  // leave the clock below the overhead.
  share -= lag;
  const duration keeps_overhead = remaining + increment - overhead - lag;
  if (keeps_overhead < share) share = keeps_overhead;
  if (share.is_negative()) share = duration();
  budget.time_limit = share < budget.deadline ? share : budget.deadline;
  return budget;
}

std::int64_t moves_to_last(std::int64_t estimate, std::int64_t to_control, std::int64_t plies, bool increment) {
  if (to_control > 0) return std::min(estimate, to_control);
  return increment ? estimate : std::max(estimate, plies / 2);
}

void clock_lag::learn(duration reported, duration tolerance) {
  const duration expected = expected_;
  expected_ = duration::infinity();
  if (expected.is_infinity() || reported.is_infinity() || (expected - reported).absolute() >= tolerance) return;
  sum_ += expected - reported;
  count_ += 1;
  lag_ = mean_lag(sum_, count_);
}

void update_saved_time(duration time_limit, duration elapsed, duration extra, duration& saved,
                       duration& internal_overhead, std::ostream& log) {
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
    // The overhead only ever grows: one fast move says nothing about the next slow one.
    if (estimate > internal_overhead) {
      log << "Updating internal overhead from " << internal_overhead.milliseconds() << " ms to "
          << estimate.milliseconds() << " ms " << std::endl;
      internal_overhead = estimate;
    }
  }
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

void uci_time_keeper::compute_limit(const search_request& times, bool white_to_move, int plies) {
  // "movetime" means that time: no clock rule shortens or lengthens it.
  if (!times.movetime.empty()) {
    budget = fixed_time_budget(times.movetime, internal_overhead);
    return;
  }
  const std::int64_t estimate = estimated_moves_left(plies);
  remaining = white_to_move ? times.wtime : times.btime;
  increment = white_to_move ? times.winc : times.binc;
  lag.learn(remaining, duration::milliseconds(time_report_tolerance_ms));
  const std::int64_t moves = moves_to_last(estimate, times.movestogo, plies, !increment.empty());
  budget = clock_budget(remaining, increment, moves, saved, internal_overhead, lag.per_move());
}

void uci_time_keeper::after_move(duration elapsed, duration extra, std::ostream& log) {
  update_saved_time(working_limit(budget), elapsed, extra, saved, internal_overhead, log);
  if (!elapsed.is_negative() && !elapsed.empty()) remaining -= elapsed;
  // The next report shows what is lost beyond this: a search by the clock expects it.
  if (!budget.time_limit.is_infinity() && !remaining.is_infinity()) lag.expect(remaining + increment);
}

void xboard_time_state::new_game() {
  time_left = duration::infinity();
  saved = duration();
  fixed_time = duration();
  moves_since_time = 0;
  ply_count = 1;
}

time_budget unbounded_move_budget(bool depth_limited, duration overhead) {
  if (depth_limited) return {};
  return fixed_time_budget(duration::milliseconds(default_think_ms), overhead);
}

bool xboard_time_state::thinks_by_default(bool depth_limited) const {
  return fixed_time.empty() && time_left.is_infinity() && !depth_limited;
}

time_budget xboard_time_state::compute_limits(bool depth_limited) {
  const duration overheads = internal_overhead + communication_overhead;
  if (!fixed_time.empty()) return fixed_time_budget(fixed_time, overheads);
  if (time_left.is_infinity()) return unbounded_move_budget(depth_limited, overheads);
  const auto plies = static_cast<std::int64_t>(ply_count) - 1;
  const std::int64_t estimate = estimated_moves_left(plies);
  std::int64_t left_in_control = 0;
  if (moves_per_control != 0) {
    const std::uint64_t per_two = 2 * moves_per_control;
    left_in_control = static_cast<std::int64_t>((per_two - ply_count % per_two + 2) / 2);
  }
  const std::int64_t moves = moves_to_last(estimate, left_in_control, plies, !increment.empty());
  return clock_budget(time_left, increment, moves, saved, internal_overhead, communication_overhead);
}

void xboard_time_state::after_move(const time_budget& budget, duration elapsed, duration extra, std::ostream& log) {
  update_saved_time(working_limit(budget), elapsed, extra, saved, internal_overhead, log);
  if (!elapsed.is_negative() && !elapsed.empty()) time_left -= elapsed;
  time_left += increment;
  moves_since_time += 1;
}

void xboard_time_state::learn_communication_overhead(duration reported, duration tolerance, std::ostream& log) {
  if (moves_since_time != 0 && !time_left.is_infinity() &&
      (time_left - reported).absolute() < tolerance * moves_since_time) {
    lag_sum += time_left - reported;
    lag_count += moves_since_time;
    const duration estimate = mean_lag(lag_sum, lag_count);
    if (estimate != communication_overhead) {
      log << "Updating communication overhead from " << communication_overhead.milliseconds() << " ms to "
          << estimate.milliseconds() << " ms " << std::endl;
      communication_overhead = estimate;
    }
  }
  moves_since_time = 0;
}

}  // namespace varnik
