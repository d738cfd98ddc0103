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

clock_keeper::clock_keeper(duration first_lag) : lag_(first_lag) {}

void clock_keeper::set_move_overhead(duration overhead) { overhead_ = overhead; }

void clock_keeper::new_game() {
  own_ = duration::infinity();
  saved_ = duration();
  fixed_time_ = duration();
  moves_since_report_ = 0;
}

void clock_keeper::report_clock(duration own, duration tolerance, std::ostream& log) {
  if (moves_since_report_ != 0 && !own_.is_infinity() && !own.is_infinity() &&
      (own_ - own).absolute() < tolerance * moves_since_report_) {
    lag_sum_ += own_ - own;
    lag_moves_ += moves_since_report_;
    const duration estimate = mean_lag(lag_sum_, lag_moves_);
    if (estimate != lag_) {
      log << "Updating communication overhead from " << lag_.milliseconds() << " ms to " << estimate.milliseconds()
          << " ms " << std::endl;
      lag_ = estimate;
    }
  }
  moves_since_report_ = 0;
  own_ = own;
}

void clock_keeper::spend(duration spent) {
  if (spent.is_negative() || spent.empty()) return;
  if (!own_.is_infinity()) own_ = spent < own_ ? own_ - spent : duration();
}

bool clock_keeper::bounds_unlimited_search(bool other_limit) const {
  return fixed_time_.empty() && own_.is_infinity() && !other_limit && !unbounded_move_time_.empty();
}

duration clock_keeper::delivery_reserve() const {
  duration latest = duration::milliseconds(least_delivery_reserve_ms);
  for (const duration late : late_) latest = late > latest ? late : latest;
  return latest;
}

time_budget clock_keeper::budget(int plies_played, bool other_limit, duration spent) {
  fixed_budget_ = !fixed_time_.empty();
  // A fixed time runs to its end: the reserve is what the move really costs to reach the GUI,
  // not the overhead a clock keeps against a slow move.
  if (fixed_budget_) {
    // What is left of this move's time; a zero time would read as none, and so as no bound.
    const duration left = spent.is_negative() || spent < fixed_time_ ? fixed_time_ - spent : duration::microseconds(1);
    return fixed_time_budget(left, delivery_reserve() + lag_);
  }
  if (bounds_unlimited_search(other_limit)) return fixed_time_budget(unbounded_move_time_, overhead_ + lag_);
  const std::int64_t to_control = moves_to_go_ > 0 ? moves_to_go_ : moves_left_in_control(moves_per_control_, plies_played);
  const std::int64_t moves =
      moves_to_last(estimated_moves_left(plies_played), to_control, plies_played, !increment_.empty());
  return clock_budget(own_, increment_, moves, saved_, overhead_, lag_);
}

void clock_keeper::after_own_move(duration elapsed) {
  if (!elapsed.is_negative() && !elapsed.empty() && !own_.is_infinity()) own_ -= elapsed;
  if (!own_.is_infinity()) own_ += increment_;
  moves_since_report_ += 1;
}

void clock_keeper::after_search(const time_budget& used, duration elapsed, duration extra, std::ostream& log) {
  if (fixed_budget_ && !used.deadline.is_infinity()) {
    const duration late = elapsed - used.deadline + duration::milliseconds(delivery_margin_ms);
    late_[next_late_] = late.is_negative() ? duration() : late;
    next_late_ = (next_late_ + 1) % delivery_memory;
  } else {
    update_saved_time(working_limit(used), elapsed, extra, saved_, overhead_, log);
  }
  after_own_move(elapsed);
}

void clock_keeper::after_quick_move(duration elapsed) { after_own_move(elapsed); }

}  // namespace varnik
