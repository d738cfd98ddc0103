#pragma once
// Time limits and deadlines from the clocks a GUI sends, and the overheads learned from the
// time the moves really took.
#include <cstdint>
#include <ostream>

#include "platform/duration.h"

namespace varnik {

struct search_request;

constexpr std::int64_t minimum_limit_ms = 10;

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

class uci_time_keeper {
 public:
  duration time_limit;
  duration remaining;
  duration saved;
  duration internal_overhead = duration::milliseconds(50);

  // Computes time_limit from the request's clocks for the side to move; plies = plies played
  // since the start position.
  void compute_limit(const search_request& times, bool white_to_move, int plies);
  // remaining − internal_overhead, or zero when that is negative.
  duration deadline() const;
  // Saved time, overhead (line to log) and the remaining clock after the move.
  void after_move(duration elapsed, duration extra, std::ostream& log);
};

struct xboard_limits {
  duration time_limit;
  duration deadline;
};

class xboard_time_state {
 public:
  duration time_left = duration::infinity();
  duration saved;
  std::uint64_t moves_per_control = 0;  // "level" MPS; 0 = the whole game
  duration increment;                   // "level" INC
  duration fixed_time;                  // "st"; zero = not used
  duration internal_overhead = duration::milliseconds(50);
  duration communication_overhead = duration::milliseconds(10);
  duration lag_sum;
  std::int64_t lag_count = 0;
  std::int64_t moves_since_time = 0;
  std::uint64_t ply_count = 1;

  // "new": the clock state of a fresh game (the learned overheads are kept).
  void new_game();
  xboard_limits compute_limits();
  // After an own move found by a search with the given time limit: saved time, overhead,
  // clock, increment and moves_since_time.
  void after_move(duration time_limit, duration elapsed, duration extra, std::ostream& log);
  // A clock report arrived: "time" (tolerance 500 ms) or "level" (its base time, tolerance 2 s).
  void learn_communication_overhead(duration reported, duration tolerance, std::ostream& log);
};

constexpr std::int64_t time_report_tolerance_ms = 500;
constexpr std::int64_t level_report_tolerance_ms = 2000;

}  // namespace varnik
