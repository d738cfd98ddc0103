/*
 * Runs whole searches through calc_manager and checks the returned result, the reports sent to the
 * callback along the way and the node counters left behind. Apart from two tests that construct
 * the manager themselves, each test builds a small_driver and passes run a position, a depth or a
 * request with limits, and a callback that records or ignores the reports. A new driver keeps the
 * tables and counters of one case out of the next. Where stderr is captured, one capture has to
 * end before another starts, as GoogleTest allows a single one at a time.
 */
#include "search/calc_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

#include "chess/make_move.h"
#include "chess/notation.h"
#include "movegen/check_map.h"
#include "movegen/move_parser.h"
#include "movegen/movegen.h"
#include "search/root_moves.h"
#include "search/search.h"
#include "search/seen_positions.h"
#include "search/thread_pool.h"
#include "search/transposition_table.h"
#include "shell/build_constants.h"
#include "tests/search/search_support.h"

namespace varnik {
namespace {

using testing_support::from_fen;

struct report {
  unsigned multipv;
  int depth;
  int seldepth;
  int score;
  std::uint64_t nodes;
  move first;
};

// Records every report in a fixed array, so that recording allocates nothing.
class recording_callback : public new_best_move_callback_base {
 public:
  explicit recording_callback(bool only_updates = false) : only_updates_(only_updates) {}
  // Reports beyond the array's 4096 are dropped and count stops there, so a test that finds the
  // last report through count relies on no more than that arriving.
  void on_new_best_move(unsigned multipv, const position&, int depth, int seldepth, std::int16_t score,
                        std::uint64_t nodes, duration, const move* pv) override {
    if (count < reports.size()) reports[count++] = report{multipv, depth, seldepth, score, nodes, pv[0]};
  }
  bool print_only_updates() override { return only_updates_; }
  void on_diagnostics(const std::string& lines) override { diagnostics += lines; }

  std::array<report, 4096> reports{};
  std::size_t count = 0;
  std::string diagnostics;

 private:
  bool only_updates_;
};

using driver = testing_support::small_driver;

// A text that does not parse fails the test without ending it, since EXPECT_TRUE carries on.
move parse(const position& p, const char* text) {
  move m = no_move;
  std::string error;
  EXPECT_TRUE(parse_move(p, text, m, error)) << text << ": " << error;
  return m;
}

TEST(calc_manager, single_legal_move_with_a_time_limit_returns_at_once) {
  driver d;
  // The queen on g2 covers the king's other squares and stands unprotected, so capturing it is the
  // only legal move.
  const position p = from_fen("k7/8/8/8/8/8/6q1/7K w - - 0 1");
  recording_callback callback;
  const timestamp before = timestamp::now();
  const calc_result result = d.run(p, d.timed(duration::seconds(10), duration::seconds(20)), callback);
  // The limits are 10 and 20 seconds, so a return within half a second shows that they were not
  // used up on a forced move. The single report has depth 1 and no nodes.
  EXPECT_LT((timestamp::now() - before).milliseconds(), 500);
  EXPECT_EQ(result.best_move, parse(p, "h1g2"));
  ASSERT_EQ(callback.count, 1u);
  EXPECT_EQ(callback.reports[0].depth, 1);
  EXPECT_EQ(callback.reports[0].nodes, 0u);
}

TEST(calc_manager, positions_without_root_moves) {
  // The score is seen from White's side here, whoever is to move: Black is mated in the first case
  // and the score is score_infinite. The two stalemates give 0.
  struct no_move_case {
    const char* fen;
    const char* log;
    int score;
  } const cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 1 1", "\nWHITE WINS\n", score_infinite},
      {"6k1/8/8/8/8/8/5PPP/r5K1 w - - 0 1", "BLACK WINS\n", -score_infinite},
      {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", "\nDRAW\n", 0},
      {"7k/5K2/6Q1/8/8/8/8/8 b - - 0 1", "\nDRAW\n", 0},
  };
  for (const auto& c : cases) {
    driver d;
    recording_callback callback;
    const calc_result result = d.run(from_fen(c.fen), 4, callback);
    EXPECT_EQ(result.best_move, no_move) << c.fen;
    EXPECT_EQ(result.score, c.score) << c.fen;
    EXPECT_NE(callback.diagnostics.find(c.log), std::string::npos) << c.fen << ": " << callback.diagnostics;
    EXPECT_EQ(callback.count, 0u);
  }
}

TEST(calc_manager, depth_one_runs_only_the_first_iteration) {
  driver d;
  const position p = from_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  recording_callback one;
  d.run(p, 1, one);
  // More than one report arrives even at depth 1, so the loop below checks more than the opening
  // report.
  ASSERT_GT(one.count, 1u);
  for (std::size_t i = 0; i < one.count; ++i) EXPECT_EQ(one.reports[i].depth, 1);

  driver deeper;
  recording_callback three;
  const calc_result result = deeper.run(p, 3, three);
  EXPECT_EQ(three.reports[0].depth, 1);  // the report before the first iteration
  EXPECT_EQ(three.reports[1].depth, 2);  // iterations start at 2
  EXPECT_EQ(three.reports[three.count - 1].depth, 3);
  EXPECT_NE(result.best_move, no_move);
  EXPECT_NE(result.ponder_move, no_move);
}

TEST(calc_manager, multipv_keeps_the_best_three_on_top) {
  driver d;
  // Five root moves: the king step and four pawn moves, which give the king air.
  const position p = from_fen("kr6/8/8/8/8/8/6PP/7K w - - 0 1");
  search_request three_lines = d.request(5);
  three_lines.multipv = 3;
  recording_callback callback;
  d.run(p, three_lines, callback);
  // Guards the count - 3 below, which would wrap around to a huge index on a shorter list.
  ASSERT_GE(callback.count, 4u);
  // Every pass reports lines 1, 2 and 3 in order; the last three reports are the final list.
  const report* last = &callback.reports[callback.count - 3];
  EXPECT_EQ(last[0].multipv, 1u);
  EXPECT_EQ(last[1].multipv, 2u);
  EXPECT_EQ(last[2].multipv, 3u);
  EXPECT_GE(last[0].score, last[1].score);
  EXPECT_GE(last[1].score, last[2].score);
  EXPECT_NE(last[0].first, last[1].first);
  EXPECT_NE(last[1].first, last[2].first);
  EXPECT_NE(last[0].first, last[2].first);
  // Kg1 lets the rook check and is the worst of the five; it is not among the three.
  for (int i = 0; i < 3; ++i) EXPECT_NE(last[i].first, parse(p, "h1g1"));

  // Only the changed line when the callback asks for updates.
  driver u;
  three_lines.depth_limit = 3;
  recording_callback updates(true);
  u.run(p, three_lines, updates);
  for (std::size_t i = 1; i < updates.count; ++i) EXPECT_LE(updates.reports[i].multipv, 3u);
}

TEST(calc_manager, multipv_reports_only_lines_with_a_score_from_the_search) {
  driver d;
  search_request three_lines = d.request(4);
  three_lines.multipv = 3;
  recording_callback callback;
  d.run(position(), three_lines, callback);
  ASSERT_GE(callback.count, 3u);
  // Without this flag the test would also pass if a third line were never reported at all.
  bool third_line = false;
  for (std::size_t i = 0; i < callback.count; ++i) {
    EXPECT_NE(callback.reports[i].score, -score_infinite) << "report " << i;
    third_line = third_line || callback.reports[i].multipv == 3;
  }
  EXPECT_TRUE(third_line);
}

TEST(calc_manager, search_and_excluded_moves_restrict_the_root) {
  driver d;
  const position p = from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // What remains is search_moves less excluded_moves: e2e4 is in both lists and drops out, while
  // d2d4 was not among the moves to search.
  const allowed_move_set allowed{parse(p, "a2a3"), parse(p, "h2h3")};
  search_request restricted = d.request(4);
  restricted.search_moves = {parse(p, "a2a3"), parse(p, "h2h3"), parse(p, "e2e4")};
  restricted.excluded_moves = {parse(p, "e2e4"), parse(p, "d2d4")};
  recording_callback callback;
  const calc_result result = d.run(p, restricted, callback);
  EXPECT_TRUE(allowed.count(result.best_move));
  for (std::size_t i = 0; i < callback.count; ++i) EXPECT_TRUE(allowed.count(callback.reports[i].first));

  driver none;
  recording_callback silent;
  search_request every_move_excluded = none.request(4);
  // Excluding every legal move leaves the root as empty as a stalemate does. The king is not in
  // check, so the outcome is a draw and not a loss.
  for (const move m : calculate_moves(p)) every_move_excluded.excluded_moves.insert(m);
  const calc_result nothing = none.run(p, every_move_excluded, silent);
  EXPECT_EQ(nothing.best_move, no_move);
  EXPECT_EQ(silent.count, 0u);
  EXPECT_NE(silent.diagnostics.find("DRAW"), std::string::npos);
}

TEST(calc_manager, mates_found_with_their_distance) {
  struct mate_case {
    const char* fen;
    int moves;
  } const cases[] = {
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1},
      {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 2},
      {"1r4k1/r7/8/8/8/8/8/7K b - - 0 1", 2},
      {"8/8/8/8/7k/8/R7/1R4K1 w - - 0 1", 3},
      {"r5k1/1r6/8/8/8/7K/8/8 b - - 0 1", 3},
      {"8/8/8/8/6k1/8/R7/1R4K1 w - - 0 1", 4},
  };
  for (const auto& c : cases) {
    driver d;
    null_new_best_move_callback callback;
    // The depth leaves three plies beyond the mate: a mate in 4 takes 7 plies and is searched to
    // depth 10.
    const calc_result result = d.run(from_fen(c.fen), 2 * c.moves + 2, callback);
    // The score falls by one for each ply to the mate: a mate in 1 gives score_infinite - 1, a
    // mate in 4 gives score_infinite - 7. It is positive for Black's mates too, as it is seen from
    // the side to move.
    EXPECT_EQ(result.score, score_infinite - (2 * c.moves - 1)) << c.fen;
  }
}

// Keeps the root and the line of the last report.
class last_line_callback : public new_best_move_callback_base {
 public:
  void on_new_best_move(unsigned, const position& reported_root, int, int, std::int16_t score, std::uint64_t, duration,
                        const move* pv) override {
    root = reported_root;
    last_score = score;
    // Copies the moves together with the no_move that ends them. The find stops at the last slot
    // at the latest, so the + 1 stays within max_pv_length. Moves left over from a longer earlier
    // line lie behind the terminator, and readers must stop there.
    std::copy(pv, std::find(pv, pv + max_pv_length - 1, no_move) + 1, line.begin());
  }

  position root;
  int last_score = 0;
  std::array<move, max_pv_length> line{};
};

// A mate proven at an iteration shallower than the mate is reported with every move to it.
TEST(calc_manager, a_mate_line_reaches_the_mate) {
  struct mate_line_case {
    const char* fen;
    int moves;
  } const cases[] = {
      {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3},
      {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 2},
      {"8/8/8/8/6k1/8/R7/1R4K1 w - - 0 1", 4},
  };
  for (const auto& c : cases) {
    driver d;
    search_request request = d.request(0);
    request.mate = c.moves;
    last_line_callback callback;
    ::testing::internal::CaptureStderr();
    d.run(from_fen(c.fen), request, callback);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(callback.last_score, score_infinite - (2 * c.moves - 1)) << c.fen;
    // The line is played out from the root the callback was given. It must take 2N - 1 plies, 5
    // for the mate in three, and leave the side to move in check with no legal move.
    position end = callback.root;
    int plies = 0;
    for (; callback.line[static_cast<unsigned>(plies)] != no_move; ++plies)
      apply_move(end, callback.line[static_cast<unsigned>(plies)]);
    EXPECT_EQ(plies, 2 * c.moves - 1) << c.fen;
    EXPECT_TRUE(calculate_check_map(end).in_check() && calculate_moves(end).empty()) << c.fen;
  }
}

// A table hit near the root ends an iteration's lines early; the reported selective depth is
// still that of the iteration at least.
TEST(calc_manager, the_selective_depth_is_at_least_the_depth) {
  driver d;
  const position p = from_fen("r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1");
  recording_callback callback;
  d.run(p, 9, callback);
  ASSERT_GT(callback.count, 1u);
  // The first report comes before any iteration.
  for (std::size_t i = 1; i < callback.count; ++i)
    EXPECT_GE(callback.reports[i].seldepth, callback.reports[i].depth) << "report " << i;
}

TEST(calc_manager, node_limit_ends_the_search_within_a_few_hundred_nodes) {
  const position p = from_fen("r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9");
  for (const std::uint64_t limit : {20000u, 200000u}) {
    driver d;
    search_request request = d.request(0);
    request.nodes = limit;
    null_new_best_move_callback callback;
    ::testing::internal::CaptureStderr();
    d.run(p, request, callback);
    ::testing::internal::GetCapturedStderr();
    // The running totals are read because the per-search counters are already cleared when run
    // returns. The new driver for each limit makes them start from zero.
    const std::uint64_t searched = d.manager.stats().total_full_width() + d.manager.stats().total_quiescence();
    EXPECT_GE(searched, limit);
    // Allows an overshoot of one percent plus 1000 nodes: up to 21200 for the limit of 20000 and
    // 203000 for 200000.
    EXPECT_LE(searched, limit + limit / 100 + 1000);
  }
}

TEST(calc_manager, mate_limit_ends_the_search_once_the_mate_is_proven) {
  driver d;
  // Mate in two; the search would otherwise run to its full depth.
  const position p = from_fen("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");
  search_request request = d.request(0);
  request.mate = 2;
  recording_callback callback;
  ::testing::internal::CaptureStderr();
  const calc_result result = d.run(p, request, callback);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result.score, score_infinite - 3);
  // A mate in two takes 3 plies, and the proof may take the search no deeper than 6.
  EXPECT_LE(callback.reports[callback.count - 1].depth, 6);
}

TEST(calc_manager, time_limit_and_abort_end_the_search_promptly) {
  driver d;
  const position p = from_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  null_new_best_move_callback callback;
  ::testing::internal::CaptureStderr();
  timestamp before = timestamp::now();
  // The time limit comes first and the deadline second. The check below allows 400 ms, which is
  // 100 ms past the deadline.
  calc_result result = d.run(p, d.timed(duration::milliseconds(150), duration::milliseconds(300)), callback);
  const std::int64_t took = (timestamp::now() - before).milliseconds();
  ::testing::internal::GetCapturedStderr();
  EXPECT_NE(result.best_move, no_move);
  EXPECT_LT(took, 400);

  // An untimed search ends soon after abort from another thread.
  std::atomic<std::int64_t> aborted_at{0};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Stored before the call to abort, so the measured time includes the call itself. The variable
    // is atomic because this thread writes it while the test thread runs the search.
    aborted_at = timestamp::now().microseconds();
    d.manager.abort();
  });
  ::testing::internal::CaptureStderr();
  result = d.run(p, 0, callback);
  // Taken before the capture ends and before the join, so neither counts towards the 100000
  // microseconds allowed.
  const std::int64_t returned_at = timestamp::now().microseconds();
  ::testing::internal::GetCapturedStderr();
  // After the join aborted_at is sure to be written, and the thread no longer uses d.
  stopper.join();
  EXPECT_NE(result.best_move, no_move);
  EXPECT_LT(returned_at - aborted_at.load(), 100000);
  d.manager.clear_abort();
}

// A time limit beyond the deadline never holds the search past the deadline.
TEST(calc_manager, the_deadline_bounds_a_longer_time_limit) {
  driver d;
  const position p = from_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  null_new_best_move_callback callback;
  ::testing::internal::CaptureStderr();
  const timestamp before = timestamp::now();
  const calc_result result = d.run(p, d.timed(duration::seconds(60), duration::milliseconds(100)), callback);
  const duration took = timestamp::now() - before;
  ::testing::internal::GetCapturedStderr();
  EXPECT_NE(result.best_move, no_move);
  EXPECT_LT(took, duration::seconds(30));  // far beyond the deadline, far short of the limit
}

// The tables are prepared once per size: again at a new size (emptied), not again at the same one
// (contents kept); a console that never searches never maps them.
TEST(calc_manager, tables_are_prepared_once_per_size) {
  testing_support::init_tables_once();
  config conf;
  conf.thread_count = 2;
  conf.memory = 4;
  conf.pawn_hash_size = 1;
  calc_manager manager(conf);
  // Reads conf anew at each call, so a step below changes a size in conf and calls this again.
  // True means that a table was prepared.
  auto prepare = [&] {
    return manager.prepare_tables(static_cast<std::uint32_t>(conf.memory),
                                  static_cast<std::uint64_t>(conf.pawn_hash_size), conf.thread_count);
  };
  EXPECT_FALSE(manager.table().has_memory());
  EXPECT_FALSE(manager.pawn_table().has_entries());
  EXPECT_TRUE(prepare());
  EXPECT_EQ(manager.table().size_bytes(), 4u << 20);
  EXPECT_EQ(manager.pawn_table().size_mib(), 1u);
  // A marker under key 42 with best move 321: finding it later shows that the table was kept, and
  // no_move shows that it was emptied.
  manager.table().store(42, 6, 0, 1, 0, 2, 321, 0, 0);
  EXPECT_FALSE(prepare());
  EXPECT_EQ(manager.table().probe(42, 0, 0, 0, 2).best_move, 321);
  conf.memory = 8;
  EXPECT_TRUE(prepare());
  EXPECT_EQ(manager.table().size_bytes(), 8u << 20);
  EXPECT_EQ(manager.table().probe(42, 0, 0, 0, 2).best_move, no_move);
  conf.pawn_hash_size = 2;
  EXPECT_TRUE(prepare());
  EXPECT_EQ(manager.pawn_table().size_mib(), 2u);
}

// A search after clear_tables costs what the same search costs in a fresh process, to the node,
// and fills the table as much; without clearing, the second search finds the first one's work.
TEST(calc_manager, a_search_after_clearing_the_tables_is_a_first_search_again) {
  const position p = from_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  driver d;
  null_new_best_move_callback callback;
  std::uint64_t nodes_before = 0;
  auto nodes_of_search = [&] {
    d.run(p, 7, callback);
    const node_statistics& stats = d.manager.stats();
    // The totals run on across searches, so this search's share is the difference. With totals of
    // 1000 and then 1050, nodes_before goes from 0 to 1000 to 1050 and the two searches count 1000
    // and 50.
    const std::uint64_t nodes = stats.total_full_width() + stats.total_quiescence() - nodes_before;
    nodes_before += nodes;
    return nodes;
  };
  ::testing::internal::CaptureStderr();
  const std::uint64_t first = nodes_of_search();
  const unsigned first_hashfull = d.manager.hashfull();
  const std::uint64_t repeated = nodes_of_search();
  d.manager.clear_tables();
  EXPECT_EQ(d.manager.hashfull(), 0u);
  const std::uint64_t after_clearing = nodes_of_search();
  ::testing::internal::GetCapturedStderr();
  // The repeat has to cost less than a tenth of the first search. This shows that the tables held
  // useful work, without which the equality below would say little about clearing.
  EXPECT_LT(repeated * 10, first);
  EXPECT_EQ(after_clearing, first);
  EXPECT_EQ(d.manager.hashfull(), first_hashfull);
}

TEST(calc_manager, destruction_while_idle_and_pool_resizing) {
  testing_support::init_tables_once();
  config conf;
  conf.thread_count = 4;
  const position p = from_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  seen_positions seen;
  seen.reset(p.hash);
  null_new_best_move_callback callback;
  calc_manager manager(conf);
  // The manager is used here without a driver, so the test sets up both tables itself.
  manager.table().init(4);
  manager.pawn_table().set_size(1, true);
  search_request request = request_with_settings(conf);
  request.depth_limit = 3;
  ::testing::internal::CaptureStderr();
  EXPECT_NE(manager.calc(request, p, seen, callback).best_move, no_move);
  // The manager was configured for four threads and now searches with two, so the pool changes
  // size between searches. At the end of the test the manager is destroyed with no search running.
  request.threads = 2;
  EXPECT_NE(manager.calc(request, p, seen, callback).best_move, no_move);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(manager.stats().nodes(), 0u);  // the per-search counters are cleared after the report
  // The totals outlast the search, which the tests that measure node counts rely on.
  EXPECT_GT(manager.stats().total_full_width(), 0u);
}

}  // namespace
}  // namespace varnik
