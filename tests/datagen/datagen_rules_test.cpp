/*
 * Checks the rules that shape generated games: which positions are kept as samples, when a game is
 * stopped early, and which command lines are accepted. The three tests are independent, and each
 * builds its own state. The adjudication cases feed scores one search at a time, because the
 * verdict depends on runs of earlier scores.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/fen.h"
#include "chess/score_bounds.h"
#include "datagen/adjudication.h"
#include "datagen/datagen_options.h"
#include "datagen/quiet_filter.h"
#include "eval/endgame.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

position from_fen(const std::string& fen) {
  // The tables are set up here, before any position exists, because these tests have no fixture to
  // do it.
  testing_support::init_chess_tables();
  position p;
  EXPECT_TRUE(parse_fen(false, fen, p)) << fen;
  return p;
}

TEST(QuietFilter, KeepsOnlyQuietOrdinaryPositions) {
  const position quiet = from_fen("r3k3/8/8/3p4/4P3/8/8/4K2R w - - 0 1");
  const position checked = from_fen("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
  const position promoting = from_fen("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  const move e4e5 = encode_move(28, 36);
  const move e4xd5 = encode_move(28, 35);
  EXPECT_TRUE(is_quiet_sample(quiet, e4e5, 35));
  EXPECT_FALSE(is_quiet_sample(quiet, e4xd5, 35)) << "a capture";
  EXPECT_FALSE(is_quiet_sample(quiet, no_move, 35));
  EXPECT_FALSE(is_quiet_sample(quiet, e4e5, mate_in(7))) << "a mate";
  EXPECT_FALSE(is_quiet_sample(quiet, e4e5, mated_in(4)));
  EXPECT_FALSE(is_quiet_sample(quiet, e4e5, -won_ending_value)) << "a known ending";
  // A quiet king move from e1 to d1; the check alone rules the position out.
  EXPECT_FALSE(is_quiet_sample(checked, encode_move(4, 3), 0)) << "in check";
  EXPECT_FALSE(is_quiet_sample(promoting, encode_promotion(49, 57, queen), 900)) << "a promotion";
  // The same position and score pass with a king move, so neither a pawn on b7 nor a score of 900
  // is what rejects.
  EXPECT_TRUE(is_quiet_sample(promoting, encode_move(4, 5), 900));
}

TEST(Adjudication, ResignsOnceBothSidesAgreeAndDrawsLevelEndgames) {
  adjudication_rules rules;
  {
    adjudicator judge(rules);
    // Only white's searches see the win at first: no resignation until every search agrees.
    for (int ply = 0; ply < 10; ++ply) EXPECT_FALSE(judge.after_search(ply % 2 == 0 ? 1500 : 200, 10));
    for (int ply = 0; ply + 1 < rules.resign_plies; ++ply) EXPECT_FALSE(judge.after_search(-1200, 10));
    // The run needs resign_plies searches in a row, and the last 200 above had broken the earlier
    // one. Scores do not change sign with the side to move, so a steady -1200 ends as -1.
    EXPECT_EQ(judge.after_search(-1200, 10), -1);
  }
  {
    adjudicator judge(rules);
    // Level scores up to the draw's first move, then a run past it that one score breaks.
    for (int ply = 0; ply < 3 * rules.draw_plies; ++ply) EXPECT_FALSE(judge.after_search(5, rules.draw_from_move));
    EXPECT_FALSE(judge.after_search(rules.draw_score + 1, rules.draw_from_move + 1));
    for (int ply = 0; ply + 1 < rules.draw_plies; ++ply) EXPECT_FALSE(judge.after_search(-8, rules.draw_from_move + 1));
    // Both signs count as level. The 4 * draw_plies + 1 searches of this block must stay below
    // max_plies, or the length rule would end the game first.
    EXPECT_EQ(judge.after_search(3, rules.draw_from_move + 1), 0);
  }
  {
    adjudicator judge(rules);
    for (int ply = 0; ply + 1 < rules.max_plies; ++ply) EXPECT_FALSE(judge.after_search(ply % 50, 10));
    EXPECT_EQ(judge.after_search(0, 10), 0) << "too long";
  }
}

TEST(DatagenOptions, ReadsTheCommandLineAndRejectsBadArguments) {
  datagen_options options;
  std::string error;
  ASSERT_TRUE(
      parse_datagen_options({"--out", "d", "--seed", "7", "--nodes", "800", "--threads", "3", "--games-per-piece", "5",
                             "--random-plies", "6", "--max-opening-score", "250", "--positions", "1000"},
                            options, error))
      << error;
  EXPECT_EQ(options.out, "d");
  EXPECT_EQ(options.games.seed, 7u);
  EXPECT_EQ(options.games.nodes, 800u);
  EXPECT_EQ(options.threads, 3u);
  EXPECT_EQ(options.games.games_per_piece, 5u);
  EXPECT_EQ(options.games.random_plies, 6);
  EXPECT_EQ(options.games.max_opening_score, 250);
  EXPECT_EQ(options.positions, 1000u);
  // --pieces was not given, so it keeps 0.
  EXPECT_EQ(options.pieces, 0u);

  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--seed", "1"},
      {"--out", "d", "--nodes"},
      {"--out", "d", "--nodes", "0"},
      {"--out", "d", "--nodes", "12x"},
      {"--out", "d", "--threads", "-1"},
      {"--out", "d", "--pieces", "100000"},
      {"--out", "d", "--frobnicate", "1"},
      {"--dump"},
      {"--dump", "f", "many"},
  };
  for (const auto& args : bad) {
    datagen_options rejected;
    // back() on an empty list is undefined, hence the test for the row without arguments.
    EXPECT_FALSE(parse_datagen_options(args, rejected, error)) << (args.empty() ? "(none)" : args.back());
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace varnik
