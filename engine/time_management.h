#pragma once
// The budget arithmetic of the clock keeper: time limits and deadlines from the clock a GUI
// reports, and the move overhead learned from the time the moves really took.
//
// The words of the clock, used the same everywhere: the move overhead is what a move costs the
// engine beyond its search (UCI "Move Overhead", raised by moves that took longer); the lag is
// what the link to the GUI adds to every move beyond the engine's own measure (learned from the
// clocks the GUI reports); the lateness is how far past its deadline a fixed-time move was sent;
// a reserve is what a budget keeps back of the time it is given.
#include <cstdint>
#include <ostream>

#include "platform/duration.h"
#include "search/iteration_time_rules.h"

namespace varnik {

// The move overhead first assumed, until moves that took longer teach more; UCI's "Move Overhead"
// sets it, within these bounds.
constexpr std::int64_t default_move_overhead_ms = 50;
constexpr std::int64_t max_move_overhead_ms = 5000;

// A fixed time per move (UCI movetime, XBoard st): no time limit, so that the search runs until
// the deadline, the time less the reserve, or half the time when the reserve is larger.
time_budget fixed_time_budget(duration time, duration reserve);

// A move under a running clock: remaining before the move, increment added after it, moves the
// clock must still last, the time saved by earlier moves (dropped when the clock no longer
// holds it), the move overhead and the lag. The deadline keeps move overhead, lag and a
// thirty-second of the clock (for the stalls of a loaded machine) back, but at most half the
// clock; the time limit is the move's share less its lag, and never spends the increment when
// that would leave less than the move overhead on the clock. No floor: a nearly empty clock gets
// a search that answers from its first moves.
time_budget clock_budget(duration remaining, duration increment, std::int64_t moves, duration& saved,
                         duration move_overhead, duration lag);

// The moves a game is expected still to last after plies: fewer as it goes on, never below a floor.
std::int64_t estimated_moves_left(std::int64_t plies);

// The moves a clock must still last: the estimate of the moves left, or the moves to the next
// control when fewer. Without increment and control the clock must last the game, however long:
// a game is then taken to go on at least as long again as it has, so that a long one does not
// spend its clock down to the lag of its moves.
std::int64_t moves_to_last(std::int64_t estimate, std::int64_t to_control, std::int64_t plies, bool increment);

// After a timed move: saved time and move overhead from the time it took (elapsed, from the
// command that started the search to the end of the search) and the extra time the search added.
// The move overhead's line goes to log.
void update_saved_time(duration time_limit, duration elapsed, duration extra, duration& saved, duration& move_overhead,
                       std::ostream& log);

}  // namespace varnik
