#pragma once
// The clock as a GUI reports it before a search: the time each side has left and its increment,
// and the moves to the next time control. Handed to the engine with the search's limits; the
// engine's clock keeper learns from it and plans the move's time by it.
#include <cstdint>
#include <optional>

#include "chess/bitboard.h"
#include "platform/duration.h"

namespace varnik {

struct reported_clock {
  // Each side's time left; infinite: no clock. Not reported: the engine counts on from the last
  // report, less its own moves' time (XBoard reports its clock only now and then).
  std::optional<duration> wtime;
  std::optional<duration> btime;
  duration winc;
  duration binc;
  int movestogo = 0;  // to the next time control; 0: not said
  std::uint64_t moves_per_control = 0;  // a control of this many moves that repeats; 0: none
  // The time reported is a new control's base time (XBoard's "level"), which may lie further from
  // the clock the engine expects than a running clock's report may.
  bool control_base = false;

  const std::optional<duration>& time_of(color side) const { return side == white ? wtime : btime; }
  duration increment_of(color side) const { return side == white ? winc : binc; }
};

}  // namespace varnik
