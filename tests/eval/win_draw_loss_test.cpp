/*
 * Holds the conversion from a score and a material count to win, draw and loss chances, in
 * thousandths, to rules that do not depend on fitted numbers. The tests run once for the classical
 * and once for the network model, through chances(), which passes on the model under test. Fixed
 * lists cover the extremes, a point-by-point sweep covers the middle, and the last test ties the
 * overload taking a position to the one taking a count.
 */
#include "eval/win_draw_loss.h"

#include <gtest/gtest.h>

#include "chess/score_bounds.h"
#include "eval/endgame.h"
#include "tests/eval/eval_test_support.h"

namespace varnik {
namespace {

constexpr int scores[] = {-31999, -27500, -20000, -19999, -3000, -400,  -150,  -35,   -1,   0,
                          1,      35,     150,    400,    3000,  19999, 20000, 27500, 31999};
// 78 is the count of a full set, 16 * 1 + 8 * 3 + 4 * 5 + 2 * 9; 79 and 120 lie beyond it, as
// promotions can bring about.
constexpr int materials[] = {0, 4, 6, 7, 10, 11, 24, 40, 57, 78, 79, 120};

// Each evaluation's model keeps the same promises.
class WinDrawLoss : public testing::TestWithParam<const win_draw_loss_model*> {
 protected:
  win_draw_loss chances(int score, int material) const { return expected_win_draw_loss(score, material, *GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Evaluations, WinDrawLoss, testing::Values(&classical_wdl_model, &network_wdl_model),
                         [](const auto& info) { return info.param == &classical_wdl_model ? "classical" : "network"; });

TEST_P(WinDrawLoss, PartsAddUpToAThousandAndMirrorWithTheScore) {
  for (int material : materials) {
    for (int score : scores) {
      const win_draw_loss wdl = chances(score, material);
      const win_draw_loss mirrored = chances(-score, material);
      SCOPED_TRACE(testing::Message() << "score " << score << ", material " << material);
      // Exact equality, since three parts rounded separately could add up to 999 or 1001.
      EXPECT_EQ(wdl.win + wdl.draw + wdl.loss, 1000);
      EXPECT_GE(wdl.win, 0);
      EXPECT_GE(wdl.draw, 0);
      EXPECT_GE(wdl.loss, 0);
      EXPECT_EQ(wdl.win, mirrored.loss);
      EXPECT_EQ(wdl.draw, mirrored.draw);
    }
  }
}

// At every material: a fit whose centre fell below 0 would give W + L above 1 at an even score,
// and one whose spread fell to 0 or below chances that do not rise with the score.
TEST_P(WinDrawLoss, WinRisesAndLossFallsWithTheScore) {
  for (int material = 0; material <= 80; ++material) {
    const win_draw_loss even = chances(0, material);
    EXPECT_EQ(even.win, even.loss) << "material " << material;
    EXPECT_LE(even.win, 500) << "material " << material;
    win_draw_loss previous = chances(-3000, material);
    for (int score = -2999; score <= 3000; ++score) {
      const win_draw_loss wdl = chances(score, material);
      // Equality is allowed because whole thousandths must stay flat over many neighbouring
      // scores; ASSERT ends the sweep at the first break instead of reporting up to 6000 steps.
      ASSERT_GE(wdl.win, previous.win) << "score " << score << ", material " << material;
      ASSERT_LE(wdl.loss, previous.loss) << "score " << score << ", material " << material;
      previous = wdl;
    }
    // Certain already below the won endings, so that the rule for them continues the model.
    EXPECT_EQ(chances(won_ending_value - 1, material).win, 1000) << "material " << material;
  }
}

TEST_P(WinDrawLoss, MatesAndWonEndingsAreCertain) {
  for (int score : {mate_in(1), mate_in(40), won_ending_value, unstoppable_pawn_value, largest_won_ending_value}) {
    for (int material : materials) {
      const win_draw_loss won = chances(score, material);
      const win_draw_loss lost = chances(-score, material);
      EXPECT_EQ(won.win, 1000) << score;
      EXPECT_EQ(lost.loss, 1000) << score;
    }
  }
  // Passed without negation: a mated_in score is already a loss for the side it describes.
  const win_draw_loss mated = chances(mated_in(2), 40);
  EXPECT_EQ(mated.loss, 1000);
}

TEST_P(WinDrawLoss, MaterialCountsBothSides) {
  testing_support::init_all_tables();
  EXPECT_EQ(material_count(position{}), 78);
  // Rook 5, knight 3 and pawn 1, whichever side owns them; kings add nothing.
  EXPECT_EQ(material_count(testing_support::from_fen("4k3/8/8/3n4/8/8/4P3/4K2R w K - 0 1")), 9);
  EXPECT_EQ(
      expected_win_draw_loss(120, testing_support::from_fen("4k3/8/8/3n4/8/8/4P3/4K2R w K - 0 1"), *GetParam()).win,
      chances(120, 9).win);
}

}  // namespace
}  // namespace varnik
