#pragma once
// One search as a front-end asks for it: every limit the protocol text gave, the settings the
// search reads, and the time budget of the front-end's time keeper. A plain value, filled once
// where the command is read and handed whole to the search driver.
#include <cstdint>
#include <memory>
#include <set>

#include "chess/move.h"
#include "chess/score_bounds.h"
#include "platform/duration.h"
#include "platform/timestamp.h"
#include "search/strength.h"
#include "search/tablebase_use.h"

namespace varnik {

struct config;
struct nnue_network;

// A set of root moves; the order is the moves' encoding.
using allowed_move_set = std::set<move>;

struct search_request {
  // The clocks of a UCI "go"; not given: an infinite clock, a zero increment, 0 moves to go.
  duration wtime = duration::infinity();
  duration btime = duration::infinity();
  duration winc;
  duration binc;
  int movestogo = 0;
  duration movetime;  // zero: not given

  int depth = 0;            // plies; 0 or below: only the engine's own limit
  std::uint64_t nodes = 0;  // stop once about this many nodes are searched; 0 = no such limit
  int mate = 0;             // stop once a mate in this many moves is proven; 0 = no such limit
  bool infinite = false;    // searches until stopped, whatever else is given
  bool ponder = false;      // thinks on the opponent's time until a hit or a stop
  allowed_move_set search_moves;    // the root moves to choose from; empty = every legal move
  allowed_move_set excluded_moves;  // root moves never chosen

  // Settings of the run, read by the search while it runs.
  unsigned multipv = 1;
  unsigned threads = 1;
  bool chess960 = false;
  int max_depth = max_search_ply;  // the engine's own depth limit in plies
  strength_limit strength;  // UCI_LimitStrength and UCI_Elo
  tablebase_use tablebases;  // the endgame tables and where they are probed
  // The evaluation's network, alive while the request is; none: the classical evaluation.
  std::shared_ptr<const nnue_network> network;

  // The time budget, set by the front-end's time keeper: the time the move should take and the
  // time it must never exceed, both counted from start; infinite = no such limit.
  timestamp start = timestamp::now();
  duration time_limit = duration::infinity();
  duration deadline = duration::infinity();

  bool timed() const { return !time_limit.is_infinity() || !deadline.is_infinity(); }
  // The deepest iteration the search may run: the request's depth within the engine's own limit.
  int depth_limit() const;
  // Whether the root move may be chosen.
  bool allows(move m) const;
};

// A request for the search tools that set up their own run (bench, self tests): the record's
// threads, Chess960 and depth limit, and no limit of its own.
search_request request_with_settings(const config& conf);

}  // namespace varnik
