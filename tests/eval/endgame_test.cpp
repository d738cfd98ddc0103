#include "eval/endgame.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/eval/eval_test_support.h"

namespace varnik {
namespace {

using testing_support::from_fen;

std::optional<int> recognized(const position& p) {
  std::int16_t value = 0;
  if (!endgame_evaluation(p, value)) return std::nullopt;
  return value;
}

// Pawns and piece-square values of the endgame half, white's view.
int positional_eg(const position& p) { return p.base_eval.eg - p.material[white].eg + p.material[black].eg; }

enum class rule { draw, not_recognized, exact, damped, plus100, minus100 };

struct endgame_case {
  const char* fen;
  rule expected;
  int value = 0;  // for exact
};

void PrintTo(const endgame_case& c, std::ostream* out) { *out << c.fen; }

class Endgame : public ::testing::TestWithParam<endgame_case> {};

std::optional<int> expected_value(const endgame_case& c, const position& p) {
  switch (c.expected) {
    case rule::draw:
      return 0;
    case rule::not_recognized:
      return std::nullopt;
    case rule::exact:
      return c.value;
    case rule::damped:
      return positional_eg(p) / 5;
    case rule::plus100:
      return positional_eg(p) + 100;
    case rule::minus100:
      return positional_eg(p) - 100;
  }
  return std::nullopt;
}

TEST_P(Endgame, RuleAndMirroredTwin) {
  const endgame_case& c = GetParam();
  const position p = from_fen(c.fen);
  EXPECT_EQ(recognized(p), expected_value(c, p));
  const position twin = from_fen(mirror_fen(c.fen));
  const std::optional<int> twin_value = recognized(twin);
  const std::optional<int> value = recognized(p);
  ASSERT_EQ(twin_value.has_value(), value.has_value()) << mirror_fen(c.fen);
  if (value) {
    EXPECT_EQ(*twin_value, -*value) << mirror_fen(c.fen);
  }
}

const endgame_case endgame_cases[] = {
    // Dead draws by material.
    {"8/3k4/8/8/5K2/8/8/8 w - - 0 1", rule::draw},
    {"8/8/2k5/4n1K1/8/8/8/8 w - - 0 1", rule::draw},
    {"8/6B1/8/8/8/7K/2k5/8 w - - 0 1", rule::draw},
    {"5B2/8/8/2n5/8/8/2k4K/8 w - - 0 1", rule::draw},
    {"5b2/8/8/2B5/8/8/2k4K/8 w - - 0 1", rule::draw},
    // King and pawn against king.
    {"k7/8/7p/8/8/8/8/1K6 b - - 1 1", rule::exact, -24002},  // outside the square
    {"k7/8/7p/8/8/8/8/1K6 w - - 1 1", rule::not_recognized},
    {"8/7k/8/8/8/7P/7K/8 w - - 0 1", rule::draw},  // king in front of the rook pawn
    {"4k3/8/3KP3/8/8/8/8/8 w - - 0 1", rule::not_recognized},  // white wins
    {"4k3/8/3KP3/8/8/8/8/8 b - - 0 1", rule::draw},
    {"7k/8/8/1p6/8/8/8/6K1 b - - 0 1", rule::exact, -24003},
    // Bishop and rook pawn with the wrong bishop.
    {"8/7k/8/8/8/1B5P/7K/8 w - - 0 1", rule::draw},
    {"8/7k/8/8/8/B6P/7K/8 w - - 0 1", rule::not_recognized},
    // One pawn each: blocked on the sixth rank, defending king in the corner.
    {"1k6/p7/P7/8/8/8/8/4K3 w - - 0 1", rule::draw},
    {"2k5/p7/P7/8/8/8/8/4K3 w - - 0 1", rule::not_recognized},
    // Bishop and rook pawn against a pawn the strong king catches.
    {"7k/8/7P/8/1p6/2K5/4B3/8 w - - 0 1", rule::draw},
    {"7k/8/7P/8/1p6/8/4B3/7K w - - 0 1", rule::not_recognized},
    // Opposite bishops with one pawn: damped; bishops of one colour: not recognized.
    {"8/2b4k/8/8/3P4/3K4/2B5/8 w - - 0 1", rule::damped},
    {"8/1b5k/8/8/3P4/3K4/2B5/8 w - - 0 1", rule::not_recognized},
    // Damped material combinations.
    {"4Q3/8/8/2q5/8/8/2k4K/8 w - - 0 1", rule::damped},
    {"8/5K2/6R1/2r5/1k6/8/8/8 w - - 0 1", rule::damped},
    {"8/5K2/6R1/8/1k6/8/3b4/8 w - - 0 1", rule::damped},
    {"r7/5K2/6R1/8/1k6/8/4n3/8 w - - 0 1", rule::damped},
    {"3n4/K7/8/6Q1/4k3/8/8/5n2 w - - 0 1", rule::damped},
    {"8/8/8/6Q1/K3k3/2q5/8/5b2 w - - 0 1", rule::damped},
    {"8/8/3k4/6P1/8/2K5/7n/8 w - - 0 1", rule::damped},
    {"1b6/8/8/6P1/4k3/2K5/8/8 w - - 0 1", rule::damped},
    // Queen against two bishops, queen and knight against queen: not damped.
    {"8/8/8/6Q1/K3k3/8/7b/5b2 w - - 0 1", rule::plus100},
    {"8/8/8/6Q1/K3k3/8/7n/5q2 w - - 0 1", rule::minus100},
    // Rook and pawn against rook.
    {"4k3/8/r7/8/4P3/4K3/8/R7 w - - 0 1", rule::draw},  // defending rook on the sixth
    {"4k3/8/4P3/8/4K3/8/7R/r7 w - - 0 1", rule::draw},  // rook checks from behind
    {"4k3/4P3/2K5/8/8/8/7R/r7 w - - 0 1", rule::draw},
    {"4k3/4P3/3K4/8/8/8/7R/r7 w - - 0 1", rule::not_recognized},  // the king escorts the pawn
    {"4k3/4P3/3K4/8/8/8/7R/r7 b - - 0 1", rule::draw},
    // King, bishop and knight: 20000 + 45 * 7 + 55 * 3 + 5 * (7 - 5) + (7 - 7).
    {"k7/8/8/8/8/3K4/2B5/6N1 w - - 0 1", rule::exact, 20490},
    // A queen or rook against the bare king: 26000 + the piece + 40 * (3 - edge) + 10 * (7 - kings).
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", rule::exact, 26000 + 624 + 120 + 0},
    {"8/8/8/3k4/8/8/8/1Q5K b - - 0 1", rule::exact, 26000 + 1168 + 0 + 30},
    // Anything else is left to the full evaluation.
    {"4k3/8/8/8/8/8/PP6/4K3 w - - 0 1", rule::not_recognized},
    {"4k3/8/8/8/8/8/8/RR2K3 w - - 0 1", rule::not_recognized},
};

INSTANTIATE_TEST_SUITE_P(Table, Endgame, ::testing::ValuesIn(endgame_cases));

TEST(EndgameKbnk, GrowsTowardsTheBishopsCorner) {
  const auto right_corner = recognized(from_fen("k7/8/8/8/8/3K4/2B5/6N1 w - - 0 1"));
  const auto wrong_corner = recognized(from_fen("7k/8/8/8/8/3K4/2B5/6N1 w - - 0 1"));
  const auto centre = recognized(from_fen("8/8/8/3k4/8/8/2B1K3/6N1 w - - 0 1"));
  ASSERT_TRUE(right_corner && wrong_corner && centre);
  EXPECT_GT(*right_corner, *wrong_corner);
  EXPECT_GT(*right_corner, *centre);
  EXPECT_GT(*centre, 19000);
  EXPECT_LT(*right_corner, 30500);
}

// Won endings are decisive yet no mate: the search must neither take them for a proven mate nor
// prefer keeping a pawn to promoting it.
TEST(EndgameWon, BelowTheMateScoresAndPromotingGains) {
  const auto pawn_on_seventh = recognized(from_fen("8/P6k/8/8/8/8/8/K7 b - - 0 1"));
  const auto queened = recognized(from_fen("Q7/7k/8/8/8/8/8/K7 b - - 0 1"));
  const auto rook = recognized(from_fen("R7/7k/8/8/8/8/8/K7 b - - 0 1"));
  ASSERT_TRUE(pawn_on_seventh && queened && rook);
  EXPECT_GT(*pawn_on_seventh, 20000);
  EXPECT_GT(*rook, *pawn_on_seventh);
  EXPECT_GT(*queened, *rook);
  EXPECT_LT(*queened, window_guard);
}

}  // namespace
}  // namespace varnik
