#include "engine/clock_keeper.h"

namespace varnik {

namespace {

constexpr std::int64_t max_learned_lag_ms = 500;

// The mean of the lags learned, none when the clock ran fast, at most the cap.
duration mean_lag(duration sum, std::int64_t moves) {
  const duration cap = duration::milliseconds(max_learned_lag_ms);
  const duration mean = sum.is_negative() ? duration() : sum / moves;
  return mean > cap ? cap : mean;
}

// The moves to the end of a control of per_control moves that repeats, at the ply after plies.
std::int64_t moves_left_in_control(std::uint64_t per_control, int plies) {
  if (per_control == 0) return 0;
  const std::uint64_t per_two = 2 * per_control;
  const auto ply = static_cast<std::uint64_t>(plies) + 1;
  return static_cast<std::int64_t>((per_two - ply % per_two + 2) / 2);
}

}  // namespace

clock_keeper::clock_keeper(duration first_lag) { link_.lag = first_lag; }

void clock_keeper::take_report(const reported_clock& clock, color side, std::ostream& log) {
  if (const auto& time = clock.time_of(side))
    report_time(*time,
                duration::milliseconds(clock.control_base ? control_report_tolerance_ms : clock_report_tolerance_ms),
                log);
  game_.increment = clock.increment_of(side);
  game_.moves_to_go = clock.movestogo;
  game_.moves_per_control = clock.moves_per_control;
}

void clock_keeper::report_time(duration own, duration tolerance, std::ostream& log) {
  if (game_.moves_since_report != 0 && !game_.own.is_infinity() && !own.is_infinity() &&
      (game_.own - own).absolute() < tolerance * game_.moves_since_report) {
    link_.lag_sum += game_.own - own;
    link_.lag_moves += game_.moves_since_report;
    const duration estimate = mean_lag(link_.lag_sum, link_.lag_moves);
    if (estimate != link_.lag) {
      log << "Updating lag from " << link_.lag.milliseconds() << " ms to " << estimate.milliseconds() << " ms "
          << std::endl;
      link_.lag = estimate;
    }
  }
  game_.moves_since_report = 0;
  game_.own = own;
}

void clock_keeper::spend(duration spent) {
  if (spent.is_negative() || spent.empty()) return;
  if (!game_.own.is_infinity()) game_.own = spent < game_.own ? game_.own - spent : duration();
}

duration clock_keeper::lateness() const {
  duration latest = duration::milliseconds(least_lateness_ms);
  for (const duration late : link_.late) latest = late > latest ? late : latest;
  return latest;
}

time_budget clock_keeper::budget(int plies_played, duration fixed_time, duration spent) {
  game_.fixed_budget = !fixed_time.empty();
  // A fixed time runs to its end: the reserve is what the move really costs to reach the GUI,
  // not the move overhead a clock keeps against a slow move.
  if (game_.fixed_budget) {
    // What is left of this move's time; a zero time would read as none, and so as no bound.
    const duration left = spent.is_negative() || spent < fixed_time ? fixed_time - spent : duration::microseconds(1);
    return fixed_time_budget(left, lateness() + link_.lag);
  }
  const std::int64_t to_control =
      game_.moves_to_go > 0 ? game_.moves_to_go : moves_left_in_control(game_.moves_per_control, plies_played);
  const std::int64_t moves =
      moves_to_last(estimated_moves_left(plies_played), to_control, plies_played, !game_.increment.empty());
  return clock_budget(game_.own, game_.increment, moves, game_.saved, link_.move_overhead, link_.lag);
}

void clock_keeper::after_own_move(duration elapsed) {
  if (!elapsed.is_negative() && !elapsed.empty() && !game_.own.is_infinity()) game_.own -= elapsed;
  if (!game_.own.is_infinity()) game_.own += game_.increment;
  game_.moves_since_report += 1;
}

void clock_keeper::after_search(const time_budget& used, duration elapsed, duration extra, std::ostream& log) {
  if (game_.fixed_budget && !used.deadline.is_infinity()) {
    const duration late = elapsed - used.deadline + duration::milliseconds(lateness_margin_ms);
    link_.late[link_.next_late] = late.is_negative() ? duration() : late;
    link_.next_late = (link_.next_late + 1) % lateness_memory;
  } else {
    update_saved_time(working_limit(used), elapsed, extra, game_.saved, link_.move_overhead, log);
  }
  after_own_move(elapsed);
}

void clock_keeper::after_quick_move(duration elapsed) { after_own_move(elapsed); }

}  // namespace varnik
