#include "search/search.h"

#include <gtest/gtest.h>

#include "chess/make_move.h"
#include "chess/notation.h"
#include "movegen/check_map.h"
#include "movegen/move_parser.h"
#include "search/context.h"
#include "search/transposition_table.h"
#include "tests/search/search_support.h"

namespace varnik {
namespace {

using testing_support::from_fen;
using testing_support::search_bench;

int run_search(search_bench& b, const position& p, int depth, int ply, int alpha = -score_infinite,
               int beta = score_infinite, bool null_done = false) {
  b.ctx->seen_positions.reset(p.hash);
  b.ctx->reset_move_stack();
  return search(*b.ctx, depth, ply, p, calculate_check_map(p), alpha, beta, null_done, score_unknown_eval,
                no_capture_square);
}

move parse(const position& p, const char* text) {
  move m = no_move;
  std::string error;
  EXPECT_TRUE(parse_move(p, text, m, error)) << text << ": " << error;
  return m;
}

TEST(search, ply_60_goes_to_quiescence) {
  search_bench b;
  const position p = from_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  run_search(b, p, root_depth(6), max_search_ply);
  EXPECT_EQ(b.stats.full_width(), 0u);
  EXPECT_GT(b.stats.quiescence_nodes(), 0u);
}

TEST(search, bare_king_against_one_minor_is_a_draw) {
  for (const char* fen : {"8/8/8/4k3/8/8/8/3NK3 w - - 0 1", "8/8/8/4k3/8/8/8/3BK3 b - - 0 1"}) {
    search_bench b;
    EXPECT_EQ(run_search(b, from_fen(fen), root_depth(4), 1), 0) << fen;
    EXPECT_EQ(b.stats.full_width(), 1u) << fen;  // no child was searched
  }
}

TEST(search, mate_scores_count_plies_from_the_root) {
  search_bench b;
  // Black is checkmated: at ply 3 that is 3 - 32000.
  EXPECT_EQ(run_search(b, from_fen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 1 1"), root_depth(2), 3), 3 - score_infinite);
  // White mates at once from ply 2: the mated side sits at ply 3.
  EXPECT_EQ(run_search(b, from_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"), root_depth(2), 2), score_infinite - 3);
}

TEST(search, fifty_move_rule) {
  search_bench b;
  // A mate in one is no longer a win once the half-move clock reached 100 ...
  EXPECT_EQ(run_search(b, from_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 100 80"), root_depth(3), 1), 0);
  // ... but a side already checkmated stays mated.
  EXPECT_EQ(run_search(b, from_fen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80"), root_depth(3), 2), 2 - score_infinite);
  // 99 half-moves: the mate still counts.
  EXPECT_EQ(run_search(b, from_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80"), root_depth(2), 2), score_infinite - 3);
}

TEST(search, repetition_against_the_game_and_inside_the_line) {
  search_bench b;
  config conf;
  position start = from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  position p = start;
  seen_positions game;
  game.reset(p.hash);
  for (const char* text : {"g1f3", "g8f6", "f3g1"}) {
    apply_move(p, parse(p, text));
    game.push(p.hash);
  }
  // Black's knight going back repeats the start position, four plies after it was on the board.
  const move back = parse(p, "f6g8");
  b.ctx->seen_positions = game;
  b.ctx->reset_move_stack();
  EXPECT_EQ(search_move(*b.ctx, root_depth(3), 1, p, calculate_check_map(p), -100, 100, score_unknown_eval,
                        no_capture_square, true, back, 0, 0, -score_infinite),
            0);
  EXPECT_EQ(b.stats.full_width(), 0u);

  // The same four plies inside the searched line.
  search_bench line;
  line.ctx->seen_positions.reset(start.hash);
  position q = start;
  unsigned ply = 1;
  for (const char* text : {"g1f3", "g8f6", "f3g1"}) {
    apply_move(q, parse(q, text));
    line.ctx->seen_positions.set(q.hash, ply++);
  }
  EXPECT_EQ(search_move(*line.ctx, root_depth(3), 4, q, calculate_check_map(q), -100, 100, score_unknown_eval,
                        no_capture_square, true, parse(q, "f6g8"), 0, 0, -score_infinite),
            0);
}

// Whether the search passed the move: the position after the null move then lies in the table.
bool tried_null_move(const char* fen, int alpha, int beta, bool null_done = false) {
  search_bench b;
  const position p = from_fen(fen);
  run_search(b, p, 53, 1, alpha, beta, null_done);
  position passed = p;
  make_null_move(passed, 0);
  return b.tt.probe(passed.hash, 0, 2, -score_infinite, score_infinite).found;
}

TEST(search, null_move_only_where_allowed) {
  const char* quiet = "4k3/8/8/8/8/8/3QK3/8 w - - 0 1";
  EXPECT_TRUE(tried_null_move(quiet, -3001, -3000));
  EXPECT_FALSE(tried_null_move(quiet, -3000, 1000));  // a pv node
  EXPECT_FALSE(tried_null_move(quiet, -3001, -3000, true));  // twice in a row
  EXPECT_FALSE(tried_null_move(quiet, 30600, 30601));  // beta is a mate score
  EXPECT_FALSE(tried_null_move("4k3/8/8/8/8/8/3PK3/4q3 w - - 0 1", -3001, -3000));  // in check
  EXPECT_FALSE(tried_null_move("4k3/4q3/8/8/8/8/3PK3/8 w - - 0 1", -3001, -3000));  // pawns only
}

TEST(search, aborted_search_returns_at_once_and_stores_nothing) {
  search_bench b;
  b.ctx->abort.store(1);
  const position p = from_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  EXPECT_EQ(run_search(b, p, root_depth(8), 1), -score_infinite);
  EXPECT_EQ(b.stats.table_counts().entries, 0u);
}

}  // namespace
}  // namespace varnik
