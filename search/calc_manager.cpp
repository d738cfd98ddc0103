#include "search/calc_manager.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "chess/make_move.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "eval/evaluate.h"
#include "movegen/check_map.h"
#include "movegen/movegen.h"
#include "platform/condition.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "search/context.h"
#include "search/search.h"
#include "search/seen_positions.h"
#include "search/statistics.h"
#include "search/time_management.h"
#include "search/transposition_table.h"
#include "shell/build_constants.h"
#include "shell/config.h"
#include "shell/logger.h"

namespace varnik {

namespace {

constexpr int aspiration_half_width = 40;
constexpr int unknown_best_score = -32001;
// A helper's deeper finished iteration may replace the master's result: 4 threads against 1
// scored about 50 % over 162 games without it and about 54 % over 300 games with it.
constexpr bool take_deeper_helper_result = true;
// Helpers signal without the pool lock, so the driver also looks again after this many ms.
constexpr std::uint64_t helper_poll_ms = 1;

struct root_record {
  move m = no_move;
  std::int32_t score = -score_infinite;
  move pv[max_pv_length] = {};
  std::int32_t depth = 1;
  std::int32_t seldepth = 1;
};

// Root moves of one search; fixed size so that the search loop allocates nothing.
struct root_list {
  std::array<root_record, move_list_capacity> records;
  unsigned count = 0;
};

struct thread_pool;

// Search threads 1 ... n-1: helpers that search the same root position as the master, each in
// its own context, and fill the shared tables ahead of it; their results are never reported.
class worker_thread : public thread {
 public:
  worker_thread(thread_pool& owner_pool, unsigned pool_index);
  ~worker_thread() override;
  void run() override;

  // Called with the pool mutex held.
  void request_quit();
  void request_stop();
  void start_helping();

  context ctx;
  node_statistics counters;  // this thread's nodes of the current search
  transposition_table_stats tt_counts;   // this thread's table probes of the current search
  pawn_structure_hash_table pawn_counts;  // the shared pawn table, counted for this thread
  unsigned index;
  bool waiting = false;
  std::atomic<bool> stop{false};
  std::atomic<bool> quit{false};
  bool work = false;
  std::atomic<bool> busy{false};  // a helper between the hand-over and its return to waiting
  thread_pool* pool;
  // A helper waits on its own lock, not the pool's: dozens of helpers woken at once would
  // otherwise queue for the pool lock, and one preempted while holding it would keep the
  // driver from the clock.
  mutex own_lock;
  condition wake;

  position root;
  root_list roots;
  seen_positions game_seen;
  unsigned lines = 1;
  // A helper's last iteration that ran to its end (0: none) and its best record, line included.
  int completed_iteration = 0;
  root_record completed_best;

 private:
  void help();
  int next_helper_depth(int finished) const;
};

class master_worker_thread final : public worker_thread {
 public:
  master_worker_thread(thread_pool& owner_pool) : worker_thread(owner_pool, 0) {}
  ~master_worker_thread() override;
  void run() override;

  int iteration = 0;
  new_best_move_callback_base* callback = nullptr;
  timestamp start;
  unsigned multipv = 1;  // written under the pool lock at any time
  unsigned iteration_multipv = 1;  // the copy the running iteration uses
  bool done = true;
  condition finished;

 private:
  void run_iteration();
  void report(unsigned moved_index, unsigned lines);
};

struct thread_pool {
  explicit thread_pool(config& c) : conf(c) {}

  config& conf;
  std::atomic<bool> some_idle{false};
  mutex lock;
  std::atomic<std::uint64_t> idle_mask{0};
  std::vector<std::unique_ptr<worker_thread>> threads;  // threads[0] is the master; changed under the lock
  node_statistics stats;

  // What the helpers follow, under the lock: the driver's copy of the master's records after
  // its last finished iteration, the iteration the master runs, and the search's depth limit.
  root_list published;
  std::atomic<int> master_iteration{0};  // also read by the helpers without the lock
  int depth_limit = 0;
  condition helper_finished;

  master_worker_thread& master() { return *static_cast<master_worker_thread*>(threads[0].get()); }

  // Every thread's nodes of the current search; read while they still count.
  std::uint64_t nodes() const {
    std::uint64_t sum = 0;
    for (const auto& t : threads) sum += t->counters.nodes();
    return sum;
  }
};

void copy_records(root_list& to, const root_list& from) {
  std::copy_n(from.records.begin(), from.count, to.records.begin());
  to.count = from.count;
}

// Moves updated, the new record of list index i, up past every record before it, stopping at
// the top or at a place j <= lines whose predecessor scores at least as much; returns j.
unsigned place_record(root_list& roots, unsigned i, const root_record& updated, unsigned lines) {
  unsigned j = i;
  while (j > 0 && (j >= lines || roots.records[j - 1].score < updated.score)) {
    roots.records[j] = roots.records[j - 1];
    --j;
  }
  roots.records[j] = updated;
  return j;
}

// Score of one root move (child = the position after it) at the given depth, with the
// aspiration window around its previous score while alpha is still open; -score_infinite or
// a score <= alpha when it does not raise alpha or the search is aborted.
int search_root_move(context& ctx, const position& child, const seen_positions& game_seen, int depth, int alpha,
                     std::int32_t previous_score) {
  ctx.seen_positions = game_seen;
  ctx.reset_move_stack();
  if (ctx.seen_positions.is_repetition(child.hash, 1)) return 0;
  ctx.seen_positions.push(child.hash);
  const check_map child_checks = calculate_check_map(child);
  const int previous = static_cast<std::int16_t>(previous_score & 0xffff);
  if (alpha == -score_infinite && previous_score != -score_infinite) {
    const int lo = std::max(alpha, previous - aspiration_half_width);
    const int hi =
        previous + aspiration_half_width > score_infinite - 1 ? score_infinite : previous + aspiration_half_width;
    if (lo < hi) {
      const int v =
          -search(ctx, depth, 1, child, child_checks, -hi, -lo, false, score_unknown_eval, no_capture_square);
      if (lo < v && v < hi) return v;
    }
  }
  if (alpha != -score_infinite) {
    const int v = -search(ctx, depth, 1, child, child_checks, -alpha - 1, -alpha, false, score_unknown_eval,
                          no_capture_square);
    if (v <= alpha) return v;
  }
  return -search(ctx, depth, 1, child, child_checks, -score_infinite, -alpha, false, score_unknown_eval,
                 no_capture_square);
}

worker_thread::worker_thread(thread_pool& owner_pool, unsigned pool_index)
    : ctx(&owner_pool.conf.tt, &owner_pool.conf.pawn_tt, this),
      pawn_counts(owner_pool.conf.pawn_tt),
      index(pool_index),
      pool(&owner_pool) {
  ctx.stats = &counters;
  ctx.tt_counts = &tt_counts;
  ctx.pawn_table = &pawn_counts;
}

worker_thread::~worker_thread() { join(); }

void worker_thread::request_stop() {
  stop.store(true);
  ctx.abort.store(1);
}

void worker_thread::request_quit() {
  request_stop();
  scoped_lock guard(own_lock);
  quit.store(true);
  wake.signal();
}

// The driver hands the search over with the pool lock held: the abort byte is cleared here,
// before the helper runs, so that an abort given after this point is never lost.
void worker_thread::start_helping() {
  scoped_lock guard(own_lock);
  const master_worker_thread& master = pool->master();
  stop.store(false);
  ctx.abort.store(0);
  root = master.root;
  game_seen = master.game_seen;
  copy_records(roots, pool->published);
  // The master's order, except that each pair of helpers starts with another move; later
  // iterations follow the helper's own scores.
  if (roots.count >= 2) {
    const unsigned first = (index / 2) % roots.count;
    std::rotate(roots.records.begin(), roots.records.begin() + first, roots.records.begin() + first + 1);
  }
  lines = std::min(master.multipv, roots.count);
  completed_iteration = 0;
  work = true;
  busy.store(true);
  wake.signal();
}

void worker_thread::run() {
  scoped_lock guard(own_lock);
  for (;;) {
    while (!work && !quit.load()) {
      pool->idle_mask.fetch_or(std::uint64_t{1} << index);
      pool->some_idle.store(true);
      waiting = true;
      wake.wait(guard);
      waiting = false;
    }
    if (quit.load()) break;
    work = false;
    pool->idle_mask.fetch_and(~(std::uint64_t{1} << index));
    guard.unlock();
    if (!stop.load()) help();
    guard.lock();
    busy.store(false);
    pool->helper_finished.signal();
  }
  busy.store(false);
  pool->helper_finished.signal();
}

// Odd helpers run one iteration ahead of the master, even ones at its depth; both follow it
// when it overtakes them, and none goes beyond the search's depth limit.
int worker_thread::next_helper_depth(int finished) const {
  const int ahead = static_cast<int>(index % 2);
  return std::min(std::max(finished + 1, pool->master_iteration.load(std::memory_order_relaxed) + ahead),
                  pool->depth_limit);
}

// Iterations of a helper until it is stopped or has searched to the depth limit.
void worker_thread::help() {
  int finished = 0;
  for (;;) {
    if (stop.load()) break;
    const int iteration = next_helper_depth(finished);
    if (iteration <= finished) break;
    const int depth = root_depth(iteration);
    int alpha = -score_infinite;
    for (unsigned i = 0; i < roots.count && !stop.load(std::memory_order_relaxed); ++i) {
      position child = root;
      apply_move(child, roots.records[i].m);
      const int a = search_root_move(ctx, child, game_seen, depth, alpha, roots.records[i].score);
      if (a > alpha && ctx.abort.load(std::memory_order_relaxed) == 0) {
        root_record updated = roots.records[i];
        updated.score = a;
        updated.depth = iteration;
        place_record(roots, i, updated, lines);
        if (i + 1 >= lines) alpha = roots.records[lines - 1].score;
      }
    }
    finished = iteration;
    if (!stop.load() && ctx.abort.load() == 0) {
      completed_iteration = iteration;
      completed_best = roots.records[0];
      completed_best.depth = iteration;
      completed_best.seldepth = counters.seldepth();
      position child = root;
      apply_move(child, completed_best.m);
      ctx.tt->get_pv(child, completed_best.m, completed_best.pv,
                     static_cast<unsigned>(std::min(iteration, max_pv_length - 1)));
    }
  }
}

master_worker_thread::~master_worker_thread() { join(); }

void master_worker_thread::run() {
  scoped_lock guard(pool->lock);
  for (;;) {
    while (!work && !quit) {
      pool->idle_mask.fetch_or(1);
      waiting = true;
      wake.wait(guard);
      waiting = false;
    }
    if (quit) break;
    work = false;
    pool->idle_mask.fetch_and(~std::uint64_t{1});
    if (roots.count != 0 && !stop.load()) {
      // Cleared under the lock: an abort given after the hand-over is never lost.
      ctx.abort.store(0);
      iteration_multipv = multipv;
      guard.unlock();
      run_iteration();
      guard.lock();
    }
    done = true;
    finished.signal();
  }
  done = true;
  finished.signal();
}

void master_worker_thread::report(unsigned moved_index, unsigned lines) {
  const std::uint64_t nodes = pool->nodes();
  const duration elapsed = timestamp::now() - start;
  auto report_line = [&](unsigned i) {
    const root_record& r = roots.records[i];
    callback->on_new_best_move(i + 1, root, r.depth, r.seldepth, static_cast<std::int16_t>(r.score), nodes, elapsed,
                               r.pv);
  };
  if (callback->print_only_updates()) {
    report_line(moved_index);
  } else {
    for (unsigned i = 0; i < lines; ++i) report_line(i);
  }
}

void master_worker_thread::run_iteration() {
  const int depth = root_depth(iteration);
  int alpha = -score_infinite;
  const unsigned lines = std::min(iteration_multipv, roots.count);
  for (unsigned i = 0; i < roots.count && !stop.load(); ++i) {
    position child = root;
    apply_move(child, roots.records[i].m);
    const int a = search_root_move(ctx, child, game_seen, depth, alpha, roots.records[i].score);
    if (a > alpha && !stop.load() && ctx.abort.load() == 0) {
      root_record updated = roots.records[i];
      updated.score = a;
      updated.depth = iteration;
      updated.seldepth = counters.seldepth();
      ctx.tt->get_pv(child, updated.m, updated.pv, static_cast<unsigned>(std::min(iteration, max_pv_length - 1)));
      const unsigned j = place_record(roots, i, updated, lines);
      report(j, lines);
      if (i + 1 >= lines) alpha = roots.records[lines - 1].score;
    }
  }
}

void log_time_control(duration time_limit, duration deadline) {
  std::ostream& log = logger::debug_stream();
  if (!time_limit.is_infinity() && deadline.is_infinity())
    log << "Time limit is " << time_limit.milliseconds() << " ms without deadline" << std::endl;
  else if (time_limit.is_infinity() && !deadline.is_infinity())
    log << "Time limit is unset with a deadline of " << deadline.milliseconds() << " ms" << std::endl;
  else if (!time_limit.is_infinity() && !deadline.is_infinity())
    log << "Time limit is " << time_limit.milliseconds() << " ms with deadline of " << deadline.milliseconds()
        << " ms" << std::endl;
}

}  // namespace

struct calc_manager::shared_state {
  explicit shared_state(config& c) : conf(c), pool(c) {}

  config& conf;
  bool abort_flag = false;
  thread_pool pool;
  mutex& lock() { return pool.lock; }

  void stop_all() {
    for (auto& t : pool.threads) t->request_stop();
  }
  // Called with the lock held.
  void start_helpers() {
    for (std::size_t i = 1; i < pool.threads.size(); ++i) pool.threads[i]->start_helping();
  }
  void finish_helpers(scoped_lock& guard);
  const root_record& better_founded_best(const root_record& master_best);
  void gather_counters();
  // 0 only when the manager goes away; searches need the master.
  void resize_pool(unsigned wanted);
  void resize_for_search() { resize_pool(std::clamp(conf.thread_count, 1u, build::thread_ceiling)); }
  void remove_last_thread();
};

void calc_manager::shared_state::resize_pool(unsigned wanted) {
  for (;;) {
    std::size_t size;
    {
      scoped_lock guard(pool.lock);
      size = pool.threads.size();
    }
    if (size > wanted) {
      remove_last_thread();
      continue;
    }
    if (size == wanted) return;
    std::unique_ptr<worker_thread> t;
    if (size == 0)
      t = std::make_unique<master_worker_thread>(pool);
    else
      t = std::make_unique<worker_thread>(pool, static_cast<unsigned>(size));
    worker_thread& started = *t;
    {
      scoped_lock guard(pool.lock);
      pool.threads.push_back(std::move(t));
    }
    started.spawn();
  }
}

// No helper outlives the search: each is stopped and waited for.
void calc_manager::shared_state::finish_helpers(scoped_lock& guard) {
  for (std::size_t i = 1; i < pool.threads.size(); ++i) pool.threads[i]->request_stop();
  for (std::size_t i = 1; i < pool.threads.size(); ++i)
    while (pool.threads[i]->busy.load()) pool.helper_finished.wait(guard, duration::milliseconds(helper_poll_ms));
}

// A helper that finished a deeper iteration than the master's best line comes from knows
// better; with several lines the master's list stands. Called once the helpers are idle.
const root_record& calc_manager::shared_state::better_founded_best(const root_record& master_best) {
  const root_record* best = &master_best;
  if (!take_deeper_helper_result || pool.published.count == 0 || pool.master().iteration_multipv > 1) return *best;
  for (std::size_t i = 1; i < pool.threads.size(); ++i) {
    const worker_thread& helper = *pool.threads[i];
    if (helper.completed_iteration > best->depth && helper.completed_best.score != -score_infinite)
      best = &helper.completed_best;
  }
  return *best;
}

// The pool's record and the shared tables get the sum of every thread's counters; the
// threads' own start again from zero.
void calc_manager::shared_state::gather_counters() {
  for (auto& t : pool.threads) {
    pool.stats.add_counts(t->counters);
    t->counters.reset(false);
    pool.conf.tt.add_counts(std::exchange(t->tt_counts, {}));
    pool.conf.pawn_tt.add_counts(t->pawn_counts.take_stats(true));
  }
}

void calc_manager::shared_state::remove_last_thread() {
  std::unique_ptr<worker_thread> t;
  {
    scoped_lock guard(pool.lock);
    t = std::move(pool.threads.back());
    pool.threads.pop_back();
    t->request_quit();
    pool.idle_mask.fetch_and(~(std::uint64_t{1} << t->index));
  }
  t->join();
}

calc_manager::calc_manager(config& conf) : state_(std::make_unique<shared_state>(conf)) {
  state_->resize_for_search();
}

calc_manager::~calc_manager() {
  {
    scoped_lock guard(state_->lock());
    state_->abort_flag = true;
    state_->stop_all();
  }
  state_->resize_pool(0);
}

void calc_manager::abort() {
  scoped_lock guard(state_->lock());
  state_->abort_flag = true;
  state_->stop_all();
}

void calc_manager::clear_abort() {
  scoped_lock guard(state_->lock());
  state_->abort_flag = false;
  for (auto& t : state_->pool.threads) {
    t->stop.store(false);
    t->ctx.abort.store(0);
  }
}

void calc_manager::set_multipv(unsigned n) {
  scoped_lock guard(state_->lock());
  state_->pool.master().multipv = std::clamp(n, 1u, max_multipv);
}

node_statistics& calc_manager::stats() { return state_->pool.stats; }

calc_result calc_manager::calc(const position& root, int max_depth, timestamp start, duration time_limit,
                               duration deadline, int search_counter, const seen_positions& seen,
                               new_best_move_callback_base& callback, const allowed_move_set& allowed) {
  shared_state& s = *state_;
  config& conf = s.conf;
  int depth_limit = conf.effective_max_depth();
  if (max_depth > 0 && max_depth < depth_limit) depth_limit = max_depth;
  depth_limit = std::clamp(depth_limit, 1, max_search_ply);

  s.resize_for_search();
  {
    scoped_lock guard(s.lock());
    for (auto& t : s.pool.threads) {
      t->ctx.age_history();
      // A helper that takes no part in this search (stopped before it starts) has no result for it.
      t->completed_iteration = 0;
    }
  }

  calc_result result;
  log_time_control(time_limit, deadline);
  const bool timed = !time_limit.is_infinity() || !deadline.is_infinity();
  duration working_limit = !time_limit.is_infinity() ? time_limit : deadline;

  move_info generated[move_list_capacity];
  move_info* generated_end = generated;
  const check_map root_checks = calculate_check_map(root);
  calculate_moves(root, root_checks, generated_end);
  order_root_moves(std::span<move_info>(generated, generated_end), root);

  root_list& roots = s.pool.published;
  roots.count = 0;
  int best_score = unknown_best_score;
  const bool none_allowed = allowed.count(no_move) != 0;
  if (!none_allowed) {
    std::int16_t table_score = 0;
    std::int16_t table_eval = 0;
    move table_move = no_move;
    conf.tt.lookup(root.hash, 0, 0, 0, 0, table_score, table_move, table_eval);
    for (const move_info* g = generated; g != generated_end; ++g) {
      if (!allowed.empty() && allowed.count(g->m) == 0) continue;
      root_record& r = roots.records[roots.count++];
      r = root_record{};
      r.m = g->m;
      r.pv[0] = g->m;
      if (g->m == table_move && table_move != no_move) {
        std::rotate(roots.records.begin(), roots.records.begin() + roots.count - 1,
                    roots.records.begin() + roots.count);
        best_score = table_score;
      }
    }
  }

  if (roots.count == 0) {
    std::ostream& log = logger::debug_stream();
    const bool black_to_move = root.side_to_move == black;
    if (root_checks.in_check()) {
      log << (black_to_move ? "\nWHITE WINS" : "BLACK WINS") << std::endl;
      result.score = static_cast<std::int16_t>(black_to_move ? score_infinite : -score_infinite);
    } else {
      log << (black_to_move ? "\nDRAW" : "DRAW") << std::endl;
    }
    return result;
  }

  if (best_score == unknown_best_score) best_score = evaluate(conf.pawn_tt, root);
  result.score = static_cast<std::int16_t>(best_score);
  result.best_move = roots.records[0].m;
  callback.on_new_best_move(1, root, 1, 0, result.score, 0, duration(), roots.records[0].pv);
  if (roots.count == 1 && timed) return result;

  master_worker_thread& master = s.pool.master();
  scoped_lock guard(s.lock());
  master.root = root;
  master.roots = roots;
  const std::uint8_t age = static_cast<std::uint8_t>(search_counter % 256);
  for (auto& t : s.pool.threads) t->ctx.age = age;
  master.game_seen = seen;
  master.callback = &callback;
  master.start = start;
  s.pool.depth_limit = depth_limit;

  move previous_best = result.best_move;
  const int first_iteration = std::min(2, depth_limit);
  int n = first_iteration;
  while (n <= depth_limit && !s.abort_flag) {
    master.iteration = n;
    master.done = false;
    master.work = true;
    master.wake.signal();
    s.pool.master_iteration = n;
    if (n == first_iteration) s.start_helpers();
    while (!master.done) {
      if (!timed) {
        master.finished.wait(guard);
        continue;
      }
      const duration elapsed = timestamp::now() - start;
      if (elapsed < working_limit) {
        master.finished.wait(guard, working_limit - elapsed);
        continue;
      }
      if (!s.abort_flag) {
        logger::debug_stream() << "Triggering search abort due to time limit at depth " << n << std::endl;
        s.abort_flag = true;
        s.stop_all();
      }
      while (!master.done) master.finished.wait(guard);
    }

    copy_records(roots, master.roots);
    const duration elapsed = timestamp::now() - start;
    if (roots.records[0].m != previous_best && timed) {
      const duration extra = pv_change_extra_time(time_limit, deadline, working_limit, n, elapsed);
      if (!extra.empty()) {
        working_limit += extra;
        result.extra_time += extra;
        logger::debug_stream() << "PV changed, adding " << extra.milliseconds() << " ms extra search time."
                               << std::endl;
      }
    }
    previous_best = roots.records[0].m;
    conf.tt.put_pv([&] {
      position after_first = root;
      apply_move(after_first, roots.records[0].m);
      return after_first;
    }(), roots.records[0].pv, age);

    if (too_late_for_next_iteration(time_limit, working_limit, elapsed) && n < depth_limit && !s.abort_flag) {
      logger::debug_stream() << "Not increasing depth due to time limit. Elapsed: " << elapsed.milliseconds()
                             << " ms" << std::endl;
      break;
    }
    ++n;
  }
  while (!master.done) master.finished.wait(guard);
  s.finish_helpers(guard);
  s.gather_counters();
  guard.unlock();

  const root_record& best = s.better_founded_best(roots.records[0]);
  // The line that gives the result is the last one reported.
  if (&best != &roots.records[0])
    callback.on_new_best_move(1, root, best.depth, best.seldepth, static_cast<std::int16_t>(best.score),
                              s.pool.stats.nodes(), timestamp::now() - start, best.pv);
  result.best_move = best.m;
  if (best.score != -score_infinite) result.score = static_cast<std::int16_t>(best.score);
  result.ponder_move = best.pv[0] != no_move ? best.pv[1] : no_move;

  const duration elapsed = timestamp::now() - start;
  s.pool.stats.report(conf, elapsed);
  s.pool.stats.accumulate(elapsed);
  s.pool.stats.reset(false);
  return result;
}

void def_new_best_move_callback::on_new_best_move(unsigned, const position& pos, int depth, int seldepth,
                                                  std::int16_t score, std::uint64_t nodes, duration, const move* pv) {
  std::ostringstream line;
  line << "Best: " << std::setw(2) << depth << " " << std::setw(2) << seldepth << " " << std::setw(7) << score << " "
       << std::setw(10) << nodes << " ";
  position p = pos;
  for (const move* m = pv; *m != no_move; ++m) {
    line << move_to_san(p, *m) << " ";
    apply_move(p, *m);
  }
  line << "\n";
  std::cerr << line.str() << std::flush;
}

}  // namespace varnik
