// Several threads sharing one search: helpers search beside the master, every thread ends with
// the search, and node counts are the sum over all threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "chess/notation.h"
#include "movegen/check_map.h"
#include "movegen/move_parser.h"
#include "movegen/movegen.h"
#include "search/calc_manager.h"
#include "search/search.h"
#include "search/seen_positions.h"
#include "search/statistics.h"
#include "search/transposition_table.h"
#include "shell/build_constants.h"
#include "tests/search/search_support.h"

namespace varnik {
namespace {

using testing_support::from_fen;

// The sanitizer builds run several times slower, on a machine shared with other tests.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr std::int64_t slowdown = 5;
#else
constexpr std::int64_t slowdown = 1;
#endif

constexpr const char* middlegame = "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10";

// Keeps the last reported node count and checks that it never goes down.
class node_watch : public new_best_move_callback_base {
 public:
  void on_new_best_move(unsigned, const position&, int depth, int, std::int16_t, std::uint64_t nodes, duration,
                        const move*) override {
    if (nodes < last_nodes) ++decreases;
    last_nodes = nodes;
    last_depth = depth;
    ++reports;
  }
  std::uint64_t last_nodes = 0;
  int last_depth = 0;
  int decreases = 0;
  int reports = 0;
};

struct smp_driver {
  explicit smp_driver(unsigned threads, std::uint32_t table_mib = 4) {
    testing_support::init_tables_once();
    conf.thread_count = threads;
    manager.table().init(table_mib);
    manager.pawn_table().set_size(1, true);
  }

  calc_result run(const position& p, int depth, new_best_move_callback_base& callback,
                  duration limit = duration::infinity(), duration deadline = duration::infinity()) {
    search_request request = request_with_settings(conf);
    if (depth > 0) request.depth_limit = depth;
    request.time_limit = limit;
    request.deadline = deadline;
    request.multipv = multipv;
    return run(p, request, callback);
  }
  calc_result run(const position& p, const search_request& request, new_best_move_callback_base& callback) {
    seen_positions seen;
    seen.reset(p.hash);
    ::testing::internal::CaptureStderr();
    const calc_result result = manager.calc(request, p, seen, callback);
    ::testing::internal::GetCapturedStderr();
    return result;
  }

  config conf;
  calc_manager manager{conf};
  int searches = 0;
  unsigned multipv = 1;
};

bool is_legal(const position& p, move m) {
  move_info moves[move_list_capacity];
  move_info* end = moves;
  calculate_moves(p, calculate_check_map(p), end);
  for (const move_info* i = moves; i != end; ++i)
    if (i->m == m) return true;
  return false;
}

TEST(smp, helpers_add_their_nodes_to_every_count) {
  if (build::thread_ceiling < 4) GTEST_SKIP() << "this build searches on one thread";
  const position p = from_fen(middlegame);
  smp_driver d(4);
  node_watch callback;
  const calc_result result = d.run(p, 7, callback);
  EXPECT_TRUE(is_legal(p, result.best_move));
  EXPECT_EQ(callback.last_depth, 7);
  EXPECT_EQ(callback.decreases, 0);
  // The totals hold every thread's nodes, the last report those counted up to it.
  const std::uint64_t total = d.manager.stats().total_full_width() + d.manager.stats().total_quiescence();
  EXPECT_GE(total, callback.last_nodes);
  EXPECT_EQ(d.manager.stats().nodes(), 0u);

  // The same search on one thread: the helpers' share makes the four-thread total larger.
  smp_driver single(1);
  node_watch single_callback;
  single.run(p, 7, single_callback);
  const std::uint64_t single_total =
      single.manager.stats().total_full_width() + single.manager.stats().total_quiescence();
  EXPECT_GT(total, single_total);
}

TEST(smp, one_thread_counts_the_same_nodes_every_time) {
  const position p = from_fen(middlegame);
  std::uint64_t totals[2] = {};
  for (std::uint64_t& total : totals) {
    smp_driver d(1);
    node_watch callback;
    d.run(p, 6, callback);
    total = d.manager.stats().total_full_width() + d.manager.stats().total_quiescence();
  }
  EXPECT_EQ(totals[0], totals[1]);
}

// After calc returns no thread may still search the shared table. A searching thread keeps a
// processor busy and a waiting one does not, so over a pause between searches the process uses
// far less processor time than the pause lasts.
void expect_table_quiet() {
  const std::clock_t processor_before = std::clock();
  const timestamp before = timestamp::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double processor = static_cast<double>(std::clock() - processor_before) / CLOCKS_PER_SEC;
  const double paused = static_cast<double>((timestamp::now() - before).ticks()) / duration::ticks_per_second;
  EXPECT_LT(processor, paused / 2) << "a search thread outlived its search";
}

TEST(smp, abort_ends_every_thread) {
  const position p = from_fen(middlegame);
  smp_driver d(16);
  node_watch callback;
  std::atomic<std::int64_t> aborted_at{0};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    aborted_at.store(timestamp::now().microseconds());
    d.manager.abort();
  });
  const calc_result result = d.run(p, 0, callback);
  const std::int64_t returned_at = timestamp::now().microseconds();
  stopper.join();
  EXPECT_TRUE(is_legal(p, result.best_move));
  EXPECT_LT(returned_at - aborted_at.load(), 250000 * slowdown);
  expect_table_quiet();
  d.manager.clear_abort();

  // The pool searches again after the abort, and stops by itself at its depth.
  const calc_result again = d.run(p, 5, callback);
  EXPECT_TRUE(is_legal(p, again.best_move));
  expect_table_quiet();
}

// A helper that finishes the last iteration first ends the search for every thread; the next
// search on the same pool is not ended by it and reaches its own depth.
TEST(smp, a_helper_at_the_depth_ends_the_search_only) {
  const position p = from_fen(middlegame);
  smp_driver d(8);
  for (const int depth : {8, 3, 9, 1, 7}) {
    node_watch callback;
    const calc_result result = d.run(p, depth, callback);
    EXPECT_TRUE(is_legal(p, result.best_move)) << "depth " << depth;
    EXPECT_EQ(callback.last_depth, depth);
    expect_table_quiet();
  }
}

TEST(smp, far_more_threads_than_processors_still_stop_on_time) {
  const position p = from_fen(middlegame);
  smp_driver d(build::thread_ceiling);
  node_watch callback;
  // The pool is made first: what is timed is the stop of a running search, not the start of
  // the threads.
  d.run(p, 1, callback);
  const timestamp before = timestamp::now();
  const calc_result result = d.run(p, 0, callback, duration::milliseconds(200), duration::milliseconds(400));
  const std::int64_t took = (timestamp::now() - before).milliseconds();
  EXPECT_TRUE(is_legal(p, result.best_move));
  EXPECT_LT(took, 900 * slowdown);
  expect_table_quiet();
}

TEST(smp, thread_count_may_change_between_searches) {
  const position p = from_fen(middlegame);
  smp_driver d(1);
  node_watch callback;
  for (unsigned threads : {1u, 8u, 0u, 200u, 3u, 1u, 64u, 2u}) {
    d.conf.thread_count = threads;
    const calc_result result = d.run(p, 4, callback);
    EXPECT_TRUE(is_legal(p, result.best_move)) << threads << " threads";
  }
  EXPECT_GT(callback.decreases, 0);  // each search counts from zero again
  expect_table_quiet();
}

TEST(smp, helpers_follow_the_allowed_moves_and_multipv) {
  const position p = from_fen(middlegame);
  smp_driver d(4);
  d.multipv = 3;
  node_watch callback;
  const calc_result result = d.run(p, 6, callback);
  EXPECT_TRUE(is_legal(p, result.best_move));

  // Only the allowed root moves, for the helpers too.
  move only = no_move;
  std::string error;
  ASSERT_TRUE(parse_move(p, "h2h3", only, error)) << error;
  search_request restricted_request = request_with_settings(d.conf);
  restricted_request.depth_limit = 5;
  restricted_request.multipv = 3;
  restricted_request.search_moves = {only};
  const calc_result restricted = d.run(p, restricted_request, callback);
  EXPECT_EQ(restricted.best_move, only);

  // A mate in one is found with helpers as well.
  const position mate = from_fen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  d.multipv = 1;
  const calc_result mating = d.run(mate, 5, callback);
  EXPECT_EQ(move_to_long(mate, mating.best_move, false), "Rd1-d8");
  EXPECT_GT(mating.score, mate_score_threshold);
}

}  // namespace
}  // namespace varnik
