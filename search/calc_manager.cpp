#include "search/calc_manager.h"

#include <algorithm>
#include <ostream>

#include "chess/position.h"
#include "eval/evaluate.h"
#include "movegen/check_map.h"
#include "platform/page_memory.h"
#include "platform/parallel_chore.h"
#include "search/iterative_deepening.h"
#include "search/root_moves.h"
#include "search/search.h"
#include "search/statistics.h"
#include "search/stop_conditions.h"
#include "search/thread_pool.h"
#include "shell/build_constants.h"
#include "shell/config.h"

namespace varnik {

namespace {

void log_time_control(duration time_limit, duration deadline, new_best_move_callback_base& log) {
  auto ms = [](duration d) { return d.is_infinity() ? std::string() : std::to_string(d.milliseconds()); };
  const std::string limit = ms(time_limit);
  const std::string last = ms(deadline);
  if (!time_limit.is_infinity() && deadline.is_infinity())
    log.on_diagnostics("Time limit is " + limit + " ms without deadline\n");
  else if (time_limit.is_infinity() && !deadline.is_infinity())
    log.on_diagnostics("Time limit is unset with a deadline of " + last + " ms\n");
  else if (!time_limit.is_infinity() && !deadline.is_infinity())
    log.on_diagnostics("Time limit is " + limit + " ms with deadline of " + last + " ms\n");
}

// No root move: the side to move is mated (score from white's view) or the game is drawn.
calc_result game_over(const position& root, new_best_move_callback_base& log) {
  calc_result result;
  const bool black_to_move = root.side_to_move == black;
  if (calculate_check_map(root).in_check()) {
    log.on_diagnostics(black_to_move ? "\nWHITE WINS\n" : "BLACK WINS\n");
    result.score = static_cast<std::int16_t>(black_to_move ? score_infinite : -score_infinite);
  } else {
    log.on_diagnostics(black_to_move ? "\nDRAW\n" : "DRAW\n");
  }
  return result;
}

}  // namespace

struct calc_manager::shared_state {
  shared_state() : pool(tt, pawn_tt) {}

  // Pool size, history ageing and the table age of this search.
  void prepare_threads(const search_request& request, new_best_move_callback_base& log);
  // The root records and the score known before the first iteration.
  int prepare_job(const search_request& request, const position& root, const seen_positions& seen,
                  new_best_move_callback_base& callback);
  // The helpers and the main thread's iterations, until the search ends.
  void run_job(stop_conditions& stop);
  // The main result, or a helper's deeper one; reported when it is the helper's.
  const root_record& choose_best(new_best_move_callback_base& callback);
  // Every thread's counts into the driver's record.
  void finish_statistics();

  // Declared first, so that the threads that use them are gone before they are.
  transposition_table tt;
  pawn_structure_hash_table pawn_tt;
  // The sizes asked for when the tables were last prepared; 0: never.
  std::uint32_t prepared_tt_mib = 0;
  std::uint64_t prepared_pawn_mib = 0;
  thread_pool pool;
  search_job job;
  node_statistics stats;
  std::uint8_t age = 0;  // of the running search's table entries
  unsigned searches = 0;  // since the driver was made: the first search's entries have age 0
};

void calc_manager::shared_state::prepare_threads(const search_request& request, new_best_move_callback_base& log) {
  const unsigned asked = std::clamp(request.threads, 1u, build::thread_ceiling);
  const unsigned running = pool.resize(asked);
  if (running < asked)
    log.on_diagnostics("Only " + std::to_string(running) + " of " + std::to_string(asked) +
                       " search threads could be started\n");
  age = static_cast<std::uint8_t>(searches++);
  pool.for_each_worker([&](search_worker& w) {
    w.ctx.age_history();
    w.ctx.age = age;
    w.ctx.tablebases = request.tablebases;
  });
}

int calc_manager::shared_state::prepare_job(const search_request& request, const position& root,
                                            const seen_positions& seen, new_best_move_callback_base& callback) {
  node_statistics& counts = pool.main().counters;
  const tt_probe at_root = tt.probe(root.hash, 0, 0, 0, 0);
  counts.count_probe(at_root.bound, at_root.best_move);
  const move table_move = at_root.best_move;
  const std::int16_t table_score = at_root.score;
  bool table_move_first = false;
  job.root = root;
  job.game_seen = seen;
  job.roots = make_root_list(root, seen, request, table_move, table_move_first);
  job.lines = std::min(request.multipv, job.roots.count);
  job.depth_limit = std::clamp(request.depth_limit, 1, max_search_ply);
  job.start = request.start;
  job.callback = &callback;
  job.threads = &pool;
  job.network = request.network.get();
  job.main_iteration.store(first_iteration(job.depth_limit));
  if (table_move_first) return table_score;
  return job.roots.count != 0 ? evaluate_with(request.network.get(), {&pawn_tt, counts.pawn_counts()}, root) : 0;
}

void calc_manager::shared_state::run_job(stop_conditions& stop) {
  job.stop = &stop;
  search_worker& main = pool.main();
  main.ctx.limits = &stop;
  pool.start_helpers(job);
  iterative_deepening(main, job);
  main.ctx.limits = nullptr;
  pool.finish_helpers();
}

const root_record& calc_manager::shared_state::choose_best(new_best_move_callback_base& callback) {
  const root_record* best = &pool.main().roots.front();
  if (helper_result_counts(job)) {
    pool.for_each_worker([&](const search_worker& w) {
      if (!w.is_main() && w.completed_iteration > best->depth && has_score(w.completed_best)) best = &w.completed_best;
    });
  }
  // The line that gives the result is the last one reported.
  if (best != &pool.main().roots.front())
    callback.on_new_best_move(1, job.root, best->depth, best->seldepth, static_cast<std::int16_t>(best->score),
                              stats.nodes(), timestamp::now() - job.start, best->pv);
  return *best;
}

void calc_manager::shared_state::finish_statistics() {
  pool.for_each_worker([&](search_worker& w) {
    stats.add_counts(w.counters);
    w.counters.reset(false);
  });
}

calc_manager::calc_manager(const config& conf) : state_(std::make_unique<shared_state>()) {
  state_->pool.resize(std::clamp(conf.thread_count, 1u, build::thread_ceiling));
}

calc_manager::~calc_manager() { state_->pool.abort(); }

bool calc_manager::run_on_main_thread(main_task& task) { return state_->pool.run_on_main_thread(task); }

void calc_manager::wait_for_main_thread() { state_->pool.wait_for_main_thread(); }

void calc_manager::abort() { state_->pool.abort(); }

void calc_manager::clear_abort() { state_->pool.clear_abort(); }

node_statistics& calc_manager::stats() { return state_->stats; }

namespace {

// A thread is worth starting for this much memory to write: a small table is written by fewer
// threads than the machine has, a large one by every processor.
constexpr std::uint64_t mib_per_writer = 16;

unsigned writers_for(std::uint64_t mib) {
  return static_cast<unsigned>(std::clamp<std::uint64_t>(mib / mib_per_writer, 1, max_thread_count()));
}

}  // namespace

bool calc_manager::prepare_tables(std::uint32_t table_mib, std::uint64_t pawn_mib, unsigned threads) {
  shared_state& s = *state_;
  const std::uint32_t tt_mib = std::max<std::uint32_t>(table_mib, 1);
  const bool new_tt = tt_mib != s.prepared_tt_mib || !s.tt.has_memory();
  const bool new_pawns = pawn_mib != s.prepared_pawn_mib || (pawn_mib != 0 && !s.pawn_tt.has_entries());
  if (!new_tt && !new_pawns) return false;
  if (new_tt) s.tt.init(tt_mib);
  if (new_pawns) s.pawn_tt.set_size(pawn_mib, false);
  s.pool.resize(std::clamp(threads, 1u, build::thread_ceiling));
  // Every processor the size is worth, whatever the search's thread count: page faults are the
  // machine's work.
  const std::uint64_t new_mib = (new_tt ? s.tt.size_bytes() / bytes_per_mib : 0) + (new_pawns ? pawn_mib : 0);
  run_in_shares(writers_for(new_mib), [&](unsigned share, unsigned shares) {
    if (new_tt) s.tt.clear_share(share, shares);
    if (new_pawns) s.pawn_tt.clear_share(share, shares);
  });
  s.prepared_tt_mib = tt_mib;
  s.prepared_pawn_mib = pawn_mib;
  return true;
}

void calc_manager::clear_tables() {
  shared_state& s = *state_;
  run_in_shares(writers_for(s.tt.size_bytes() / bytes_per_mib + s.prepared_pawn_mib),
                [&](unsigned share, unsigned shares) {
                  s.tt.clear_share(share, shares);
                  s.pawn_tt.clear_share(share, shares);
                });
  s.pool.for_each_worker([](search_worker& w) { w.ctx.forget_earlier_searches(); });
  s.searches = 0;  // the next search's entries have the age of a first search
}

transposition_table& calc_manager::table() { return state_->tt; }

const transposition_table& calc_manager::table() const { return state_->tt; }

pawn_structure_hash_table& calc_manager::pawn_table() { return state_->pawn_tt; }

std::uint64_t calc_manager::tablebase_hits() const {
  // After the search the threads' counts have gone into the driver's record.
  return state_->pool.tablebase_hits() + state_->stats.tablebase_hits();
}

unsigned calc_manager::hashfull() const { return state_->tt.permille_in_use(state_->age); }

calc_result calc_manager::calc(const search_request& request, const position& root, const seen_positions& seen,
                               new_best_move_callback_base& callback) {
  shared_state& s = *state_;
  s.prepare_threads(request, callback);
  log_time_control(request.time_limit, request.deadline, callback);
  const int first_score = s.prepare_job(request, root, seen, callback);
  if (s.job.roots.count == 0) return game_over(root, callback);

  const root_record& first = s.job.roots.front();
  calc_result result;
  result.score = static_cast<std::int16_t>(first_score);
  result.best_move = first.m;
  std::copy(std::begin(first.pv), std::end(first.pv), std::begin(result.pv));
  callback.on_new_best_move(1, root, 1, 1, result.score, 0, duration(), first.pv);
  if (s.job.roots.count == 1 && request.timed()) return result;

  stop_conditions stop(request, s.pool, first.m, callback);
  stop.root_score(first_score);
  s.run_job(stop);
  s.finish_statistics();

  const root_record& best = s.choose_best(callback);
  result.best_move = best.m;
  if (has_score(best)) result.score = static_cast<std::int16_t>(best.score);
  result.ponder_move = best.pv[0] != no_move ? best.pv[1] : no_move;
  result.extra_time = stop.extra_time();
  result.depth = best.depth;
  result.seldepth = std::max(best.seldepth, best.depth);
  std::copy(std::begin(best.pv), std::end(best.pv), std::begin(result.pv));
  result.nodes = s.stats.nodes();
  result.tbhits = s.stats.tablebase_hits();

  const duration elapsed = timestamp::now() - s.job.start;
  result.elapsed = elapsed;
  callback.on_diagnostics(s.stats.report_text(s.tt.capacity(), elapsed));
  s.stats.accumulate(elapsed);
  s.stats.reset(false);
  return result;
}

}  // namespace varnik
