/*
 * Ends a search early on the clock, the node count or a proven mate, and judges between iterations
 * whether another is worth starting. The limits act by aborting the shared threads, while
 * after_iteration only returns false and leaves the ending to its caller. Both sides share
 * working_limit_: what after_iteration adds to it, later polls allow.
 */
#include "search/stop_conditions.h"

#include <ostream>

#include "chess/score_bounds.h"
#include "search/best_move_callback.h"
#include "search/iteration_time_rules.h"
#include "search/search_request.h"
#include "search/search_threads.h"

namespace varnik {

stop_conditions::stop_conditions(const search_request& request, search_threads& threads, move first_best,
                                 new_best_move_callback_base& log)
    : threads_(threads),
      log_(log),
      start_(request.start),
      time_limit_(request.time_limit),
      deadline_(request.deadline),
      // The deadline is a hard bound: a time limit beyond it never holds the search longer.
      working_limit_(working_limit({request.time_limit, request.deadline})),
      node_limit_(request.nodes),
      mate_limit_(request.mate),
      timed_(request.timed()),
      previous_best_(first_best) {}

void stop_conditions::stop() { threads_.abort(); }

void stop_conditions::poll() {
  // Once the threads are aborted, further polls return here, so the time message is not logged
  // again.
  if (threads_.aborted()) return;
  if (timed_ && timestamp::now() - start_ > working_limit_) {
    log_.on_diagnostics("Triggering search abort due to time limit at depth " + std::to_string(iteration_) + "\n");
    stop();
  } else if (node_limit_ != 0 && threads_.nodes() >= node_limit_) {
    stop();
  }
}

void stop_conditions::root_score(int score) {
  const int mate = mate_distance(score);
  // With a mate limit of 3, a distance of 2 or 3 stops the search and 4 lets it go on; a limit of
  // 0 turns the test off.
  if (mate_limit_ != 0 && mate > 0 && mate <= mate_limit_) stop();
}

bool stop_conditions::after_iteration(move best, int iteration, int depth_limit) {
  const duration elapsed = timestamp::now() - start_;
  if (best != previous_best_ && timed_) {
    // The extension comes before the test for the next iteration, which uses the longer limit.
    // With a 9 s time limit and a distant deadline, a change at iteration 5 after 6 s adds 3 s:
    // the cut-off moves from 5.4 s to 7.2 s, and the search goes on.
    const duration extra = pv_change_extra_time(time_limit_, deadline_, working_limit_, iteration, elapsed);
    if (!extra.empty()) {
      working_limit_ += extra;
      extra_time_ += extra;
      log_.on_diagnostics("PV changed, adding " + std::to_string(extra.milliseconds()) + " ms extra search time.\n");
    }
  }
  previous_best_ = best;
  if (too_late_for_next_iteration(time_limit_, working_limit_, elapsed) && iteration < depth_limit &&
      !threads_.aborted()) {
    log_.on_diagnostics("Not increasing depth due to time limit. Elapsed: " + std::to_string(elapsed.milliseconds()) +
                        " ms\n");
    return false;
  }
  return true;
}

}  // namespace varnik
