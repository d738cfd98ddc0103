/*
 * Holds the last clock report and time control between searches; take() hands them to the engine,
 * using up the reported time but keeping the control.
 */
#include "xboard/clock_commands.h"

namespace varnik {

// A new control ends a fixed time.
void clock_commands::level(std::uint64_t moves_per_control, duration base, duration increment) {
  own_ = base;
  control_base_ = true;
  clock_given_ = true;
  moves_per_control_ = moves_per_control;
  increment_ = increment;
  move_time_ = duration();
}

void clock_commands::time(duration own) {
  own_ = own;
  control_base_ = false;
  clock_given_ = true;
}

reported_clock clock_commands::take(color side) {
  reported_clock clock;
  (side == white ? clock.wtime : clock.btime) = own_;
  (side == white ? clock.winc : clock.binc) = increment_;
  clock.moves_per_control = moves_per_control_;
  clock.control_base = control_base_;
  // Without a new report the next search gets no time, only the increment and moves per control.
  own_.reset();
  return clock;
}

}  // namespace varnik
