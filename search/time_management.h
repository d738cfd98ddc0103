#pragma once
// Time limits and deadlines from the clocks a GUI sends, and the overheads learned from the
// time the moves really took.
#include <cstdint>
#include <ostream>

#include "platform/duration.h"

namespace varnik {

struct search_request;

// The overhead a move is first assumed to cost on top of its search, until moves that took
// longer teach more; UCI's "Move Overhead" sets it, within these bounds.
constexpr std::int64_t default_move_overhead_ms = 50;
constexpr std::int64_t max_move_overhead_ms = 5000;

// What one search may spend: the time it should take and the time it must never exceed, both
// counted from the command that started it; infinite = no such limit.
struct time_budget {
  duration time_limit = duration::infinity();
  duration deadline = duration::infinity();
};

// The limit the driver aborts at: the time limit if one is given, else the deadline, never past
// the deadline.
duration working_limit(const time_budget& budget);

// A fixed time per move (UCI movetime, XBoard st): no time limit, so that the search runs until
// the deadline, the time less the overhead, or half the time when the overhead is larger.
time_budget fixed_time_budget(duration time, duration overhead);

// A move under a running clock: remaining before the move, increment added after it, moves the
// clock must still last, the time saved by earlier moves (dropped when the clock no longer
// holds it), the overhead held in reserve against a slow move and the lag that every move loses
// beyond the engine's own measure. The deadline keeps overhead, lag and a thirty-second of the
// clock (for the stalls of a loaded machine) back, but at most half the clock; the time limit is
// the move's share less its lag, and never spends the increment when that would leave less than
// the overhead on the clock. No floor: a nearly empty clock gets a search that answers from its
// first moves.
time_budget clock_budget(duration remaining, duration increment, std::int64_t moves, duration& saved,
                         duration overhead, duration lag);

// The moves a clock must still last: the estimate of the moves left, or the moves to the next
// control when fewer. Without increment and control the clock must last the game, however long:
// a game is then taken to go on at least as long again as it has, so that a long one does not
// spend its clock down to the lag of its moves.
std::int64_t moves_to_last(std::int64_t estimate, std::int64_t to_control, std::int64_t plies, bool increment);

// After a timed move: saved time and internal overhead from the time it took (elapsed, from the
// command that started the search to the end of the search) and the extra time the search added.
// The overhead line goes to log.
void update_saved_time(duration time_limit, duration elapsed, duration extra, duration& saved,
                       duration& internal_overhead, std::ostream& log);

// Rules the search driver applies after each iteration. working_limit is the limit the driver
// aborts at: the time limit if one is given, else the deadline.
// Extra time when the best move changed after the iteration; zero when none is granted.
duration pv_change_extra_time(duration time_limit, duration deadline, duration working_limit, int iteration,
                              duration elapsed);
// The 3/5 rule: with a time limit, no new iteration once 3/5 of the working limit is used.
bool too_late_for_next_iteration(duration time_limit, duration working_limit, duration elapsed);

// The time a GUI's clock loses on each move beyond what the engine measures itself (the pipes,
// the GUI, reading the command): learned by comparing each clock report with the clock the
// engine expected, as the mean over the moves seen, at most 500 ms. A report far from the
// expectation (a new game, a changed clock) teaches nothing.
class clock_lag {
 public:
  // After an own move: the clock the next report should show if nothing is lost.
  void expect(duration clock) { expected_ = clock; }
  void learn(duration reported, duration tolerance);
  duration per_move() const { return lag_; }

 private:
  duration expected_ = duration::infinity();
  duration sum_;
  std::int64_t count_ = 0;
  duration lag_;
};

class uci_time_keeper {
 public:
  time_budget budget;  // of the last search
  duration remaining;
  duration increment;  // of the last clock search, added by the GUI after the move
  duration saved;
  duration internal_overhead = duration::milliseconds(default_move_overhead_ms);
  clock_lag lag;

  // The budget from the request's move time, or from the clock of the side to move; plies =
  // plies played since the start position.
  void compute_limit(const search_request& times, bool white_to_move, int plies);
  // Saved time, overhead (line to log) and the remaining clock after the move.
  void after_move(duration elapsed, duration extra, std::ostream& log);
};

// Without a clock, a fixed time or a depth limit nothing but "?" would end a search for a move:
// a person at the console who set none gets the move after this time.
constexpr std::int64_t default_think_ms = 5000;

// The budget of a search for a move that no clock and no fixed time bound: the default think,
// or none when a depth limit ends the search.
time_budget unbounded_move_budget(bool depth_limited, duration overhead);

class xboard_time_state {
 public:
  duration time_left = duration::infinity();
  duration saved;
  std::uint64_t moves_per_control = 0;  // "level" MPS; 0 = the whole game
  duration increment;                   // "level" INC
  duration fixed_time;                  // "st"; zero = not used
  duration internal_overhead = duration::milliseconds(default_move_overhead_ms);
  duration communication_overhead = duration::milliseconds(10);
  duration lag_sum;
  std::int64_t lag_count = 0;
  std::int64_t moves_since_time = 0;
  std::uint64_t ply_count = 1;

  // "new": the clock state of a fresh game (the learned overheads are kept).
  void new_game();
  // depth_limited: a depth limit ends the search, so that no clock is needed.
  time_budget compute_limits(bool depth_limited);
  // Whether compute_limits gives the default think: no clock, no fixed time, no depth limit.
  bool thinks_by_default(bool depth_limited) const;
  // After an own move found by a search with the given budget: saved time, overhead, clock,
  // increment and moves_since_time.
  void after_move(const time_budget& budget, duration elapsed, duration extra, std::ostream& log);
  // A clock report arrived: "time" (tolerance 500 ms) or "level" (its base time, tolerance 2 s).
  void learn_communication_overhead(duration reported, duration tolerance, std::ostream& log);
};

constexpr std::int64_t time_report_tolerance_ms = 500;
constexpr std::int64_t max_learned_lag_ms = 500;
constexpr std::int64_t level_report_tolerance_ms = 2000;

}  // namespace varnik
