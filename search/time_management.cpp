#include "search/time_management.h"

#include <algorithm>

#include "search/search_request.h"

namespace varnik {

namespace {

duration at_least_minimum(duration d) {
  const duration minimum = duration::milliseconds(minimum_limit_ms);
  return d < minimum ? minimum : d;
}

}  // namespace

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
  if (!times.movetime.empty()) {
    time_limit = times.movetime;
  } else {
    const std::int64_t estimate = std::max<std::int64_t>(20, (81 - plies) / 2);
    const std::int64_t moves = times.movestogo > 0 && times.movestogo < estimate ? times.movestogo : estimate;
    remaining = white_to_move ? times.wtime : times.btime;
    const duration increment = white_to_move ? times.winc : times.binc;
    if (saved > remaining) saved = duration();
    time_limit = (remaining - saved) / moves + saved;
    if (!increment.empty() && time_limit + increment < remaining) time_limit += increment;
  }
  time_limit = at_least_minimum(time_limit - internal_overhead);
}

duration uci_time_keeper::deadline() const {
  const duration d = remaining - internal_overhead;
  return d.is_negative() ? duration() : d;
}

void uci_time_keeper::after_move(duration elapsed, duration extra, std::ostream& log) {
  update_saved_time(time_limit, elapsed, extra, saved, internal_overhead, log);
  if (!elapsed.is_negative() && !elapsed.empty()) remaining -= elapsed;
}

void xboard_time_state::new_game() {
  time_left = duration::infinity();
  saved = duration();
  fixed_time = duration();
  moves_since_time = 0;
  ply_count = 1;
}

xboard_limits xboard_time_state::compute_limits() {
  xboard_limits limits;
  if (!fixed_time.empty()) {
    limits.time_limit = duration::infinity();
    limits.deadline = fixed_time;
  } else {
    if (saved > time_left) saved = duration();
    std::int64_t moves = std::max<std::int64_t>(20, (82 - static_cast<std::int64_t>(ply_count)) / 2);
    if (moves_per_control != 0) {
      const std::uint64_t per_two = 2 * moves_per_control;
      const std::uint64_t left_in_control = (per_two - ply_count % per_two + 2) / 2;
      moves = std::min<std::int64_t>(moves, static_cast<std::int64_t>(left_in_control));
    }
    limits.time_limit = (time_left - saved) / moves + saved;
    if (!increment.empty() && time_left > limits.time_limit + increment) limits.time_limit += increment;
    limits.deadline = time_left;
  }
  const duration overheads = internal_overhead + communication_overhead;
  limits.time_limit = at_least_minimum(limits.time_limit - overheads);
  limits.deadline = at_least_minimum(limits.deadline - overheads);
  return limits;
}

void xboard_time_state::after_move(duration time_limit, duration elapsed, duration extra, std::ostream& log) {
  update_saved_time(time_limit, elapsed, extra, saved, internal_overhead, log);
  if (!elapsed.is_negative() && !elapsed.empty()) time_left -= elapsed;
  time_left += increment;
  moves_since_time += 1;
}

void xboard_time_state::learn_communication_overhead(duration reported, duration tolerance, std::ostream& log) {
  if (moves_since_time != 0 && !time_left.is_infinity() &&
      (time_left - reported).absolute() < tolerance * moves_since_time) {
    lag_sum += time_left - reported;
    lag_count += moves_since_time;
    duration estimate = lag_sum.is_negative() ? duration() : lag_sum / lag_count;
    const duration cap = duration::milliseconds(500);
    if (estimate > cap) estimate = cap;
    if (estimate != communication_overhead) {
      log << "Updating communication overhead from " << communication_overhead.milliseconds() << " ms to "
          << estimate.milliseconds() << " ms " << std::endl;
      communication_overhead = estimate;
    }
  }
  moves_since_time = 0;
}

}  // namespace varnik
