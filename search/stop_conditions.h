#pragma once
// Every reason for a search to end before its depth limit, in one place: the clock, the node
// limit and a proven mate, and the rules that lengthen or cut the time between iterations.
// Only the main search thread uses it: from its node counting (`poll`) and after each of its
// root moves and iterations.
#include <cstdint>

#include "chess/move.h"
#include "platform/duration.h"
#include "platform/timestamp.h"

namespace varnik {

struct search_request;
class search_threads;
class new_best_move_callback_base;

class stop_conditions {
 public:
  // Nodes between two looks at the limits: often enough that a node limit is met within a few
  // hundred nodes, seldom enough that the clock costs nothing.
  static constexpr int poll_interval = 256;

  // first_best: the best move before the first iteration; threads: those that run the search;
  // log: where the reasons go.
  stop_conditions(const search_request& request, search_threads& threads, move first_best,
                  new_best_move_callback_base& log);

  // From the node counting of the main thread: stops every thread once the working limit has
  // passed or the node limit has been reached.
  void poll();
  // After a root move raised the best score: stops once the request's mate is proven.
  void root_score(int score);
  // The iteration the main thread starts, for the log line of a time abort.
  void begin_iteration(int iteration) { iteration_ = iteration; }
  // After an iteration of the main thread, with the best move it ended on. Grants extra time
  // when the best move changed; false when no further iteration may start.
  bool after_iteration(move best, int iteration, int depth_limit);

  // The time added because the best move changed.
  duration extra_time() const { return extra_time_; }

 private:
  void stop();

  search_threads& threads_;
  new_best_move_callback_base& log_;
  timestamp start_;
  duration time_limit_;
  duration deadline_;
  // The time limit if one is given, never past the deadline; grows by extra time up to the deadline.
  duration working_limit_;
  duration extra_time_;
  std::uint64_t node_limit_;
  int mate_limit_;
  bool timed_;
  int iteration_ = 0;
  move previous_best_;
};

}  // namespace varnik
