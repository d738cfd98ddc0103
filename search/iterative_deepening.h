#pragma once
// The iterative deepening that every search thread runs over the root moves. The main thread
// reports each new best line, keeps the clock and decides when the iterations end; a helper
// runs the same loop without either, one iteration ahead of the main thread.
#include <atomic>

#include "chess/position.h"
#include "platform/timestamp.h"
#include "search/root_moves.h"
#include "search/seen_positions.h"

namespace varnik {

class new_best_move_callback_base;
struct nnue_network;
class search_threads;
class stop_conditions;
struct search_worker;

// What the threads of one search share: written by the driver before the hand-over and only read
// afterwards, but for the main thread's iteration, which the helpers follow.
struct search_job {
  position root;
  seen_positions game_seen;
  root_list roots;  // in the order the first iteration searches them
  unsigned lines = 1;  // principal variations reported, at most the number of root moves
  int depth_limit = 1;
  timestamp start;
  new_best_move_callback_base* callback = nullptr;
  stop_conditions* stop = nullptr;
  search_threads* threads = nullptr;
  const nnue_network* network = nullptr;  // the evaluation's network; none: the classical terms
  std::atomic<int> main_iteration{0};
};

// The iteration the search starts with: the second, for the root's move ordering already gives
// what a first of one ply would tell, unless the depth limit is one ply.
inline constexpr int first_iteration_depth = 2;
inline int first_iteration(int depth_limit) {
  return depth_limit < first_iteration_depth ? depth_limit : first_iteration_depth;
}

// Whether a helper's deeper finished iteration may replace the main result: only with one line,
// the others are the main thread's. Taking it pays: 4 threads against 1 scored about 54 % over
// 300 games with it, about 50 % over 162 games without.
inline bool helper_result_counts(const search_job& job) { return job.lines == 1; }

// Iterations from the first until the depth limit, an abort or (main thread) the clock ends them;
// the worker's root list holds the result.
void iterative_deepening(search_worker& worker, search_job& job);

}  // namespace varnik
