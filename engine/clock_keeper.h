#pragma once
// The one clock keeper of the engine. Before each search it takes the clock the GUI reports (a
// UCI "go"'s clocks, XBoard's "level" and "time"), turns it into the search's budget, and learns,
// from the time the moves really took and from the clocks reported, what the link to the GUI
// costs: the move overhead, the lag, the lateness of fixed-time moves (the words of
// engine/time_management.h). What it learns of the link outlives a game; the game's clock does
// not. Only the engine uses it, never while a search of its own runs.
#include <cstdint>
#include <ostream>

#include "chess/bitboard.h"
#include "engine/reported_clock.h"
#include "engine/time_management.h"
#include "platform/duration.h"

namespace varnik {

// How far a reported clock may be off the expected one, per move since the last report, and still
// teach the lag; a report further off comes from a new game or a changed clock.
inline constexpr std::int64_t clock_report_tolerance_ms = 500;
// The same for the base time of a new time control.
inline constexpr std::int64_t control_report_tolerance_ms = 2000;
// The lag an XBoard GUI is first assumed to add; UCI clocks start from none.
inline constexpr std::int64_t first_xboard_lag_ms = 10;
// A fixed time per move keeps back what the move costs beyond its deadline: the lateness learned
// from the engine's own measure of its last moves (from the command to the move sent), never
// less than this floor, and the lag.
inline constexpr std::int64_t least_lateness_ms = 12;
// Kept beyond the lateness seen: the next move may be as late again, and a little more.
inline constexpr std::int64_t lateness_margin_ms = 4;
// The lateness learned is the largest of this many recent fixed-time moves, so that one stall of
// a loaded machine is forgotten again.
inline constexpr unsigned lateness_memory = 16;

class clock_keeper {
 public:
  explicit clock_keeper(duration first_lag = duration());

  // The move overhead first assumed (UCI "Move Overhead"); moves that take longer raise it.
  void set_move_overhead(duration overhead) { link_.move_overhead = overhead; }
  // A new game: its clock, its saved time and its own moves go; what was learned of the link
  // (move overhead, lag, lateness) stays, for the next game goes through the same link.
  void new_game() { game_ = {}; }

  // The clock the GUI reports before a search for side's move. A reported time, compared with
  // the clock expected after the engine's moves since the last report, teaches the lag (its line
  // to log).
  void take_report(const reported_clock& clock, color side, std::ostream& log);
  // The moves since the last report no longer count towards the lag (a take-back, a new start).
  void forget_own_moves() { game_.moves_since_report = 0; }

  // Work before the search (preparing the tables) took this much of the clock.
  void spend(duration spent);

  // The budget of the next search, plies_played: plies since the game's start position;
  // fixed_time: the time the move is given (zero: the clock decides); spent: what the work before
  // this search took of that fixed time, which the next move gets whole again.
  time_budget budget(int plies_played, duration fixed_time = duration(), duration spent = duration());
  // After the engine's move found by a search with that budget (elapsed: from the command that
  // started it to the end of the search; extra: the time the search added): saved time, move
  // overhead (its line to log), the clock and the moves since the last report.
  void after_search(const time_budget& used, duration elapsed, duration extra, std::ostream& log);
  // After a move played without a search (book, prepared recapture).
  void after_quick_move(duration elapsed);

  duration own_clock() const { return game_.own; }
  duration increment() const { return game_.increment; }
  std::uint64_t moves_per_control() const { return game_.moves_per_control; }
  std::int64_t moves_since_report() const { return game_.moves_since_report; }
  duration move_overhead() const { return link_.move_overhead; }
  duration lag() const { return link_.lag; }
  // What a fixed-time move keeps back beyond the lag.
  duration lateness() const;

 private:
  // The engine's own time as the GUI reports it. tolerance: per move, see above.
  void report_time(duration own, duration tolerance, std::ostream& log);
  // The clock after an own move: less its time, plus the increment.
  void after_own_move(duration elapsed);

  // What the link to the GUI costs, learned over every game.
  struct link_costs {
    duration move_overhead = duration::milliseconds(default_move_overhead_ms);
    // The lag learned from the clock reports: their sum over the moves they cover.
    duration lag;
    duration lag_sum;
    std::int64_t lag_moves = 0;
    // How late after their deadlines the last fixed-time moves were sent, newest at next_late.
    duration late[lateness_memory] = {};
    unsigned next_late = 0;
  };
  // The clock of the game being played.
  struct game_clock {
    duration own = duration::infinity();
    duration increment;
    std::uint64_t moves_per_control = 0;
    std::int64_t moves_to_go = 0;
    duration saved;  // half of what the last move left over, granted to the next
    std::int64_t moves_since_report = 0;
    bool fixed_budget = false;  // the last budget was a fixed time's
  };

  link_costs link_;
  game_clock game_;
};

}  // namespace varnik
