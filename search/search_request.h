#pragma once
// One search as the driver runs it: its limits, the settings it reads while it runs, and its
// time budget. A plain value, made by the engine from a front-end's limits and clock, and handed
// whole to the search driver.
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

// Enough lines for every legal move, so that a GUI may ask for all of them.
constexpr unsigned max_multipv = 256;

// A set of root moves; the order is the moves' encoding.
using allowed_move_set = std::set<move>;

struct search_request {
  int depth_limit = max_search_ply;  // the deepest iteration, in plies (1 ... max_search_ply)
  std::uint64_t nodes = 0;  // stop once about this many nodes are searched; 0 = no such limit
  int mate = 0;  // stop once a mate in this many moves is proven; 0 = no such limit
  allowed_move_set search_moves;  // the root moves to choose from; empty = every legal move
  allowed_move_set excluded_moves;  // root moves never chosen

  // Settings of the run, read by the search while it runs.
  unsigned multipv = 1;
  unsigned threads = 1;
  bool chess960 = false;
  strength_limit strength;  // UCI_LimitStrength and UCI_Elo
  tablebase_use tablebases;  // the endgame tables and where they are probed
  // The evaluation's network, alive while the request is; none: the classical evaluation.
  std::shared_ptr<const nnue_network> network;

  // The time budget, set by the engine's clock keeper: the time the move should take and the
  // time it must never exceed, both counted from start; infinite = no such limit.
  timestamp start = timestamp::now();
  duration time_limit = duration::infinity();
  duration deadline = duration::infinity();

  bool timed() const { return !time_limit.is_infinity() || !deadline.is_infinity(); }
  // Whether the root move may be chosen.
  bool allows(move m) const;
};

// A request for the search tools that set up their own run (bench, self tests): the record's
// threads, Chess960 and depth limit, and no limit of its own.
search_request request_with_settings(const config& conf);

}  // namespace varnik
