#pragma once
// What XBoard's clock commands said: "level" (a time control and its base time), "time" (the
// engine's own clock) and "st" (a fixed time a move). Kept by the front-end and handed to the
// engine with each search, so that a clock command never reaches a running search; a reported
// time is handed once, with the next search, and the engine counts on from it. A plain value; its
// owner says which lock guards it.
#include <cstdint>
#include <optional>

#include "chess/bitboard.h"
#include "engine/reported_clock.h"
#include "platform/duration.h"

namespace varnik {

class clock_commands {
 public:
  // "level": a control of moves_per_control moves (0: the whole game) in base, with increment.
  void level(std::uint64_t moves_per_control, duration base, duration increment);
  // "time": the engine's clock.
  void time(duration own);
  // "st": a fixed time for every move.
  void fixed_time(duration time) { move_time_ = time; }
  // "new": no clock, no fixed time.
  void new_game() { *this = clock_commands(); }

  // The clock for the next search, the engine moving for side; the time reported is handed once.
  reported_clock take(color side);
  // A time reported before the engine's own move no longer tells its clock.
  void forget_reported_time() { own_.reset(); }
  duration move_time() const { return move_time_; }
  // A clock or a fixed time bounds the engine's searches.
  bool bounds_searches() const { return clock_given_ || !move_time_.empty(); }

  duration increment() const { return increment_; }
  std::uint64_t moves_per_control() const { return moves_per_control_; }
  // The engine's clock last reported and not yet handed to a search.
  const std::optional<duration>& reported_time() const { return own_; }

 private:
  std::optional<duration> own_;
  bool control_base_ = false;  // own_ is a level's base time
  bool clock_given_ = false;  // a level or time since the game began
  duration increment_;
  std::uint64_t moves_per_control_ = 0;
  duration move_time_;
};

}  // namespace varnik
