#include "search/iterative_deepening.h"

#include <algorithm>
#include <cstdlib>

#include "chess/make_move.h"
#include "movegen/check_map.h"
#include "search/best_move_callback.h"
#include "search/principal_variation.h"
#include "search/search.h"
#include "search/search_threads.h"
#include "search/search_worker.h"
#include "search/stop_conditions.h"

namespace varnik {

namespace {

constexpr int aspiration_half_width = 40;

bool stopped(const search_worker& w) { return w.ctx.abort.load(std::memory_order_relaxed) != 0; }

// Score of one root move (child = the position after it) at the given depth, with the
// aspiration window around the score an earlier iteration gave it (previous, -score_infinite
// when none did) while alpha is still open; -score_infinite or a score <= alpha when it does
// not raise alpha or the search is aborted.
int search_root_move(context& ctx, const position& child, const seen_positions& game_seen, int depth, int alpha,
                     int previous) {
  ctx.seen_positions = game_seen;
  ctx.reset_move_stack();
  if (ctx.seen_positions.is_repetition(child.hash, 1)) return 0;
  ctx.seen_positions.push(child.hash);
  const check_map child_checks = calculate_check_map(child);
  if (alpha == -score_infinite && previous != -score_infinite) {
    const int lo = std::max(alpha, previous - aspiration_half_width);
    const int hi =
        previous + aspiration_half_width > score_infinite - 1 ? score_infinite : previous + aspiration_half_width;
    if (lo < hi) {
      const int v = -search(ctx, depth, 1, child, child_checks, -hi, -lo, false, score_unknown_eval, no_capture_square);
      if (lo < v && v < hi) return v;
    }
  }
  if (alpha != -score_infinite) {
    const int v =
        -search(ctx, depth, 1, child, child_checks, -alpha - 1, -alpha, false, score_unknown_eval, no_capture_square);
    if (v <= alpha) return v;
  }
  return -search(ctx, depth, 1, child, child_checks, -score_infinite, -alpha, false, score_unknown_eval,
                 no_capture_square);
}

// The main thread's report of the line it just placed at index moved, or of every line that
// has a score from this search.
void report(search_worker& w, const search_job& job, unsigned moved) {
  const std::uint64_t nodes = job.threads->nodes();
  const duration elapsed = timestamp::now() - job.start;
  auto report_line = [&](unsigned i) {
    const root_record& r = w.roots.records[i];
    job.callback->on_new_best_move(i + 1, job.root, r.depth, r.seldepth, static_cast<std::int16_t>(r.score), nodes,
                                   elapsed, r.pv);
  };
  if (job.callback->print_only_updates()) {
    report_line(moved);
  } else {
    for (unsigned i = 0; i < job.lines; ++i)
      if (has_score(w.roots.records[i])) report_line(i);
  }
}

// The moves of a line the main thread writes back into the table after an iteration: as many as
// the iteration is deep.
unsigned written_line_length(int iteration) { return static_cast<unsigned>(std::min(iteration, max_pv_length - 1)); }

// The moves of a reported line: as many as the iteration is deep, but a mate score's line goes on
// to the mate, which lies as many plies from the root as the score is short of score_infinite.
unsigned reported_line_length(int score, int iteration) {
  const int plies = is_mate_score(score) ? std::max(iteration, score_infinite - std::abs(score)) : iteration;
  return static_cast<unsigned>(std::min(plies, max_pv_length - 1));
}

// The line of a root record (with its score) from the table, ending where the game would end by
// rule.
void read_line(search_worker& w, const search_job& job, const position& child, root_record& r, int iteration) {
  get_pv(*w.ctx.tt, w.counters, child, r.m, r.pv, reported_line_length(r.score, iteration));
  end_line_at_draw(job.root, job.game_seen, r.pv);
}

// The selective depth reported with a record: the deepest ply the thread's search reached, but
// never less than the iteration, whose lines a table hit near the root may end early.
int reached_depth(const search_worker& w, int iteration) { return std::max(iteration, w.counters.seldepth()); }

// One iteration over the root moves, each searched with depth D = root_depth(iteration). A move
// that raises alpha gets its score and moves up the list; the main thread reads its line and
// reports it at once.
void search_iteration(search_worker& w, search_job& job, int iteration) {
  const int depth = root_depth(iteration);
  root_list& roots = w.roots;
  int alpha = -score_infinite;
  for (unsigned i = 0; i < roots.count && !stopped(w); ++i) {
    if (w.is_main()) job.callback->on_current_move(roots.records[i].m, i + 1, timestamp::now() - job.start);
    position child = job.root;
    apply_move(child, roots.records[i].m);
    const int a = search_root_move(w.ctx, child, job.game_seen, depth, alpha, roots.records[i].score);
    if (a <= alpha || stopped(w)) continue;
    root_record updated = roots.records[i];
    updated.score = a;
    updated.depth = iteration;
    if (w.is_main()) {
      updated.seldepth = reached_depth(w, iteration);
      read_line(w, job, child, updated, iteration);
    }
    const unsigned j = place_record(roots, i, updated, job.lines);
    if (w.is_main()) {
      report(w, job, j);
      job.stop->root_score(roots.front().score);
    }
    if (i + 1 >= job.lines) alpha = roots.records[job.lines - 1].score;
  }
}

// After an iteration of the main thread: its best line goes back into the table as deep as the
// iteration, then the clock decides whether another iteration may start.
bool main_iteration_done(search_worker& w, search_job& job, int iteration) {
  const root_record& best = w.roots.front();
  const bool go_on = job.stop->after_iteration(best.m, iteration, job.depth_limit);
  position after_first = job.root;
  apply_move(after_first, best.m);
  put_pv(*w.ctx.tt, w.counters, after_first, best.pv, written_line_length(iteration), w.ctx.age);
  return go_on;
}

// A helper keeps its deepest finished iteration: the driver may prefer it to the main result.
void helper_iteration_done(search_worker& w, const search_job& job, int iteration) {
  w.completed_iteration = iteration;
  w.completed_best = w.roots.front();
  w.completed_best.depth = iteration;
  w.completed_best.seldepth = reached_depth(w, iteration);
  position child = job.root;
  apply_move(child, w.completed_best.m);
  read_line(w, job, child, w.completed_best, iteration);
}

// Every helper runs one iteration ahead of the main thread and follows it when it overtakes
// them; none goes beyond the depth limit. Helpers at the main thread's own depth only repeated
// its work: with them, 8 threads searched more nodes to the same depth.
int next_helper_iteration(const search_job& job, int finished) {
  return std::min(std::max(finished + 1, job.main_iteration.load(std::memory_order_relaxed) + 1), job.depth_limit);
}

// The root list a worker starts from: the driver's order, except that each pair of helpers
// starts with another move; later iterations follow the worker's own scores.
void take_root_list(search_worker& w, const search_job& job) {
  w.roots = job.roots;
  if (w.is_main() || w.roots.count < 2) return;
  const unsigned first = (w.index / 2) % w.roots.count;
  std::rotate(w.roots.records.begin(), w.roots.records.begin() + first, w.roots.records.begin() + first + 1);
}

}  // namespace

void iterative_deepening(search_worker& w, search_job& job) {
  take_root_list(w, job);
  w.ctx.use_network(job.network);
  w.completed_iteration = 0;
  int finished = 0;
  for (int iteration = first_iteration(job.depth_limit); !stopped(w);) {
    if (w.is_main()) {
      if (iteration > job.depth_limit) break;
      job.main_iteration.store(iteration, std::memory_order_relaxed);
      job.stop->begin_iteration(iteration);
    } else {
      iteration = next_helper_iteration(job, finished);
      if (iteration <= finished) break;
    }
    search_iteration(w, job, iteration);
    finished = iteration;
    if (w.is_main()) {
      if (!main_iteration_done(w, job, iteration)) break;
      ++iteration;
    } else if (!stopped(w)) {
      helper_iteration_done(w, job, iteration);
      // The driver takes this deeper result, so the main thread need not reach the depth itself.
      if (iteration >= job.depth_limit && helper_result_counts(job)) job.threads->stop_current_search();
    }
  }
}

}  // namespace varnik
