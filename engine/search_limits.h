#pragma once
// The limits of one search as a front-end asks for it: how deep, how many nodes, which mate,
// how long for a fixed time, whether it ends only when stopped, and which root moves it may
// choose. A plain value, filled where the command is read and handed whole to the engine with
// the clock the GUI reports (engine/reported_clock.h).
#include <cstdint>

#include "platform/duration.h"
#include "platform/timestamp.h"
#include "search/search_request.h"

namespace varnik {

struct search_limits {
  int depth = 0;  // plies; 0: only the engine's own depth limit
  std::uint64_t nodes = 0;  // stop once about this many nodes are searched; 0: no such limit
  int mate = 0;  // stop once a mate in this many moves is proven; 0: no such limit
  duration movetime;  // a fixed time for the move; zero: none (the clock decides)
  bool infinite = false;  // searches until stopped, whatever else is given
  bool ponder = false;  // thinks on the opponent's time until a hit or a stop
  allowed_move_set search_moves;  // the root moves to choose from; empty: every legal move
  allowed_move_set excluded_moves;  // root moves never chosen
  // When the command arrived: the move's time counts from here.
  timestamp start = timestamp::now();

  // A search for a move ends by itself; an infinite or ponder search waits for a stop.
  bool for_move() const { return !infinite && !ponder; }
  // The search may choose any root move.
  bool every_root_move() const { return search_moves.empty() && excluded_moves.empty(); }
};

}  // namespace varnik
