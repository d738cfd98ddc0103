#pragma once
// The one clock keeper of the engine, fed by the clock commands of either protocol: the clocks,
// increments, moves to go and fixed times of a UCI "go", and XBoard's "level", "time" and "st".
// It turns them into the budget of each search and learns, from the time the moves really took
// and from the clocks the GUI reports, the overhead of a move and the lag the GUI adds to it.
#include <cstdint>
#include <ostream>

#include "platform/duration.h"
#include "search/time_management.h"

namespace varnik {

// How far a reported clock may be off the expected one, per move since the last report, and still
// teach the lag; a report further off comes from a new game or a changed clock.
inline constexpr std::int64_t clock_report_tolerance_ms = 500;
// The same for the base time of a new time control.
inline constexpr std::int64_t control_report_tolerance_ms = 2000;
// The lag an XBoard GUI is first assumed to add; UCI clocks start from none.
inline constexpr std::int64_t first_xboard_lag_ms = 10;
// A fixed time per move keeps back what the move costs beyond its deadline, learned from the
// engine's own measure of its last moves (from the command to the move sent) and the lag the GUI
// adds; never less than this floor.
inline constexpr std::int64_t least_delivery_reserve_ms = 12;
// Kept beyond the lateness seen: the next move may be as late again, and a little more.
inline constexpr std::int64_t delivery_margin_ms = 4;
// The lateness learned is the largest of this many recent fixed-time moves, so that one stall of
// a loaded machine is forgotten again.
inline constexpr unsigned delivery_memory = 16;
// What a person at the terminal waits for a move when no clock is set.
inline constexpr std::int64_t console_move_seconds = 5;

class clock_keeper {
 public:
  explicit clock_keeper(duration first_lag = duration());

  // The overhead a move is first assumed to cost beyond its search; moves that take longer raise it.
  void set_move_overhead(duration overhead);
  // A new game: no clock, no fixed time, nothing saved; what was learned stays.
  void new_game();

  // The engine's clock as the GUI reports it; compared with the clock expected after the engine's
  // moves since the last report, it teaches the lag. tolerance: per move, see above.
  void report_clock(duration own, duration tolerance, std::ostream& log);
  void set_increment(duration increment) { increment_ = increment; }
  // A time control of this many moves that repeats (XBoard "level"); 0: the whole game.
  void set_moves_per_control(std::uint64_t moves) { moves_per_control_ = moves; }
  // The moves left to the next time control (UCI "movestogo"); 0: not given.
  void set_moves_to_go(std::int64_t moves) { moves_to_go_ = moves; }
  // A fixed time for every move (UCI "movetime", XBoard "st"); zero: none.
  void set_fixed_time(duration time) { fixed_time_ = time; }

  // The moves since the last report no longer count towards the lag (a take-back, a new start).
  void forget_own_moves() { moves_since_report_ = 0; }

  // The fixed time a search for a move gets when nothing else bounds it: no clock, no fixed time,
  // no depth (a person at the terminal, who waits for an answer); zero: such a search has no end.
  void set_unbounded_move_time(duration time) { unbounded_move_time_ = time; }
  duration unbounded_move_time() const { return unbounded_move_time_; }
  // Whether the next search, bounded by nothing else, gets that time.
  bool bounds_unlimited_search(bool other_limit) const;

  // Work before the search (preparing the tables) took this much of the clock.
  void spend(duration spent);

  // The budget of the next search, plies_played: plies since the game's start position;
  // other_limit: the search has a depth, node or mate limit of its own; spent: what the work
  // before this search took of a fixed time, which the next move gets whole again.
  time_budget budget(int plies_played, bool other_limit = false, duration spent = duration());
  // After the engine's move found by a search with that budget (elapsed: from the command that
  // started it to the end of the search; extra: the time the search added): saved time, overhead
  // (its line to log), the clock and the moves since the last report.
  void after_search(const time_budget& used, duration elapsed, duration extra, std::ostream& log);
  // After a move played without a search (book, prepared recapture).
  void after_quick_move(duration elapsed);

  duration own_clock() const { return own_; }
  duration increment() const { return increment_; }
  std::uint64_t moves_per_control() const { return moves_per_control_; }
  duration fixed_time() const { return fixed_time_; }
  duration overhead() const { return overhead_; }
  duration lag() const { return lag_; }
  // What a fixed-time move keeps back beyond the lag.
  duration delivery_reserve() const;
  std::int64_t moves_since_report() const { return moves_since_report_; }

 private:
  // The clock after an own move: less its time, plus the increment.
  void after_own_move(duration elapsed);

  duration own_ = duration::infinity();
  duration increment_;
  std::uint64_t moves_per_control_ = 0;
  std::int64_t moves_to_go_ = 0;
  duration fixed_time_;
  duration unbounded_move_time_;
  duration saved_;  // half of what the last move left over, granted to the next
  duration overhead_ = duration::milliseconds(default_move_overhead_ms);
  // The lag learned from the clock reports: their sum over the moves they cover.
  duration lag_;
  duration lag_sum_;
  std::int64_t lag_moves_ = 0;
  std::int64_t moves_since_report_ = 0;
  // How late after their deadlines the last fixed-time moves were sent, newest at next_late_.
  duration late_[delivery_memory] = {};
  unsigned next_late_ = 0;
  bool fixed_budget_ = false;  // the last budget was a fixed time's
};

}  // namespace varnik
