// Colour symmetry of the whole evaluation over positions of random legal games: every
// colour-specific path (pawn directions, ranks, shields, endgame turning) meets its twin.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "movegen/movegen.h"
#include "tests/eval/eval_test_support.h"

namespace varnik {
namespace {

TEST(RandomGames, EvaluationIsColourSymmetric) {
  testing_support::init_all_tables();
  const config conf;
  pawn_structure_hash_table table;
  pawn_structure_hash_table_stats counts;
  ASSERT_TRUE(table.set_size(1, false));
  std::mt19937 random(7);
  int checked = 0;
  int endings = 0;
  for (int game = 0; game < 40; ++game) {
    position p;
    for (int ply = 0; ply < 200; ++ply) {
      const std::string fen = position_to_fen(conf.chess960, p);
      const position twin = testing_support::from_fen(mirror_fen(fen));
      ASSERT_EQ(evaluate({&table, counts}, p), evaluate({&table, counts}, twin)) << fen;
      std::int16_t value = 0;
      if (endgame_evaluation(p, value)) ++endings;
      ++checked;
      const std::vector<move> moves = calculate_moves(p);
      if (moves.empty()) break;
      // Prefer captures now and then so that games reach endings.
      move chosen = moves[random() % moves.size()];
      for (move m : moves) {
        if (p.board[move_target(m)] != 0 && !is_castle(m) && random() % 2 == 0) chosen = m;
      }
      apply_move(p, chosen);
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GT(endings, 0);
}

}  // namespace
}  // namespace varnik
