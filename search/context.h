#pragma once
// The working state of one search thread: its move stack, killers, history and abort flag,
// and the tables it shares with the other threads.
#include <algorithm>
#include <atomic>
#include <cstdint>

#include "chess/move.h"
#include "chess/score_bounds.h"
#include "eval/nnue_network.h"
#include "eval/nnue_stack.h"
#include "eval/pawn_shield_cache.h"
#include "movegen/move_history.h"
#include "movegen/move_stack.h"
#include "search/seen_positions.h"
#include "search/stop_conditions.h"
#include "search/tablebase_use.h"

namespace varnik {

class transposition_table;
class pawn_structure_hash_table;
class node_statistics;

struct context {
  static constexpr unsigned killer_plies = max_search_ply + 1;

  context(transposition_table* shared_tt, pawn_structure_hash_table* shared_pawn_table, node_statistics* counts)
      : tt(shared_tt), pawn_table(shared_pawn_table), stats(counts) {}
  context(const context&) = delete;
  context& operator=(const context&) = delete;

  void reset_move_stack() { move_stack.reset(); }
  // The evaluation of the next search: by this network, or by the classical terms (null).
  void use_network(const nnue_network* net) {
    network = net;
    if (net != nullptr) accumulators.prepare();
  }
  void age_history() { history.age(); }
  // Killers, history and shields as a new thread has them; between searches.
  void forget_earlier_searches() {
    std::fill_n(&killers[0][0][0], sizeof killers / sizeof killers[0][0][0], no_move);
    history = move_history();
    shield_cache = pawn_shield_cache();
    poll_countdown = stop_conditions::poll_interval;
  }

  std::uint8_t age = 0;
  varnik::move_stack move_stack;
  varnik::seen_positions seen_positions;
  move killers[2][killer_plies][2] = {};  // [side to move][ply][first, second]
  move_history history;
  std::atomic<std::uint8_t> abort{0};  // set by the driver from another thread
  transposition_table* tt;
  pawn_structure_hash_table* pawn_table;  // none: the evaluation caches nothing
  pawn_shield_cache shield_cache;  // this thread's own
  node_statistics* stats;  // this thread's own counts
  const nnue_network* network = nullptr;  // shared, read-only; none: the classical evaluation
  nnue_stack accumulators;  // the network's sums along this thread's line
  // The main search thread's limits, looked at every poll_interval nodes; none for a helper.
  stop_conditions* limits = nullptr;
  int poll_countdown = stop_conditions::poll_interval;
  // The request's, set by the driver before the search starts; read-only while it runs.
  tablebase_use tablebases;
};

}  // namespace varnik
