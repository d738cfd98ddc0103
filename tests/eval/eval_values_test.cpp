/*
 * Compares the evaluation's start-up tables with numbers written out by hand, then checks the
 * repair and sanity rules for those tables and the score arithmetic that blends midgame and
 * endgame. The tables live in the global eval_values, which is filled once per process. A test
 * that changes them must therefore call init_eval_values before it ends, or the tests after it
 * would read the changed values.
 */
#include "eval/eval_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chess/piece_values.h"
#include "chess/score.h"
#include "eval/game_phase.h"
#include "tests/eval/eval_test_support.h"

namespace varnik {
namespace {

// SetUp fills the tables only on its first call, so it does not undo what an earlier test changed.
// The reference v shows the live global, including changes made during a test.
class EvalValues : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::init_eval_tables(); }
  const eval_parameters& v = eval_values;
};

// Files a-d as written out; e-h must mirror them.
void expect_file_table(const score (&table)[8], const std::vector<score>& a_to_d) {
  // Four entries cover eight files, since file and 7 - file must agree: entry 0 is checked at 0
  // and 7, entry 3 at 3 and 4. The vector must hold at least four scores, as its size is not
  // checked.
  for (int file = 0; file < 4; ++file) {
    EXPECT_EQ(table[file], a_to_d[file]) << "file " << file;
    EXPECT_EQ(table[7 - file], a_to_d[file]) << "file " << 7 - file;
  }
}

template <std::size_t n>
void expect_table(const score (&table)[n], const std::vector<score>& expected) {
  // The table's length is deduced from the array type. A list of another length ends the helper
  // here, before the loop could read past the vector.
  ASSERT_EQ(n, expected.size());
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(table[i], expected[i]) << "entry " << i;
}

// phase_max is the midgame half for both sides, 2 * 3724 = 7448, and the range is what lies above
// phase_min: 7448 - 1000 = 6448.
TEST_F(EvalValues, DerivedConstants) {
  EXPECT_EQ(v.initial_nonpawn_material, score(3724, 3910));
  EXPECT_EQ(v.phase_max, 7448);
  EXPECT_EQ(v.phase_min, 1000);
  EXPECT_EQ(v.phase_range, 6448);
  EXPECT_EQ(v.minor_endgame_value, 413);
}

// The lengths 9, 14, 15 and 28 are one more than the squares a knight, bishop, rook and queen can
// reach at best, which leaves room for a count of zero.
TEST_F(EvalValues, MobilityTables) {
  expect_table(v.mobility_knight,
               {{-3, -13}, {7, -4}, {17, 5}, {27, 14}, {32, 23}, {32, 32}, {32, 37}, {32, 37}, {32, 37}});
  expect_table(v.mobility_bishop, {{-25, -60},
                                   {-25, -60},
                                   {-25, -51},
                                   {-16, -42},
                                   {-7, -33},
                                   {2, -24},
                                   {9, -15},
                                   {9, -6},
                                   {9, 3},
                                   {9, 3},
                                   {9, 3},
                                   {9, 3},
                                   {9, 3},
                                   {9, 3}});
  expect_table(v.mobility_rook, {{-4, -4},
                                 {-4, -4},
                                 {-4, -4},
                                 {-4, -4},
                                 {2, -4},
                                 {3, -4},
                                 {3, -4},
                                 {3, 19},
                                 {3, 42},
                                 {3, 47},
                                 {3, 47},
                                 {3, 47},
                                 {3, 47},
                                 {3, 47},
                                 {3, 47}});
  for (int i = 0; i < 28; ++i) {
    // The midgame half stays at -21 up to entry 14, then gains 2 per entry until the cap of 3. The
    // endgame half climbs by 29 from -49 to 38, where the next step would pass its cap of 41.
    const int mg = i <= 14 ? -21 : std::min(3, -21 + 2 * (i - 14));
    const int eg = i <= 1 ? -49 : i == 2 ? -20 : i == 3 ? 9 : i == 4 ? 38 : 41;
    EXPECT_EQ(v.mobility_queen[i], score(mg, eg)) << "entry " << i;
  }
  // Literal values on both sides of the point where the cap is reached, independent of the formula
  // above: -21 + 2 * 11 = 1 and -21 + 2 * 12 = 3.
  EXPECT_EQ(v.mobility_queen[26].mg, 3);
  EXPECT_EQ(v.mobility_queen[25].mg, 1);
}

TEST_F(EvalValues, KingAttackTable) {
  EXPECT_EQ(v.king_attack_table[0], score(0, 0));
  EXPECT_EQ(v.king_attack_table[1], score(0, 0));
  EXPECT_EQ(v.king_attack_table[2], score(1, 1));
  EXPECT_EQ(v.king_attack_table[10], score(9, 9));
  EXPECT_EQ(v.king_attack_table[100], score(355, 355));
  EXPECT_LT(v.king_attack_table[120].mg, 500);
  // The table must never fall as the index grows, and both halves must stay equal. Entry 120 is
  // still below 500, and from 121 on the value is held there.
  for (int i = 1; i < 200; ++i) {
    EXPECT_GE(v.king_attack_table[i].mg, v.king_attack_table[i - 1].mg) << i;
    EXPECT_EQ(v.king_attack_table[i].mg, v.king_attack_table[i].eg) << i;
    if (i >= 121) {
      EXPECT_EQ(v.king_attack_table[i], score(500, 500)) << i;
    }
  }
}

TEST_F(EvalValues, PawnFileTables) {
  expect_file_table(v.passed_pawn_file, {{5, 12}, {5, 16}, {6, 16}, {7, 16}});
  expect_file_table(v.candidate_passed, {{18, 27}, {18, 27}, {24, 34}, {30, 43}});
  expect_file_table(v.doubled_pawn[0], {{-34, -4}, {-43, -5}, {-52, -5}, {-59, -5}});
  expect_file_table(v.doubled_pawn[1], {{-9, -1}, {-12, -1}, {-15, -1}, {-15, -1}});
  expect_file_table(v.isolated_pawn[0], {{-4, -2}, {-5, -2}, {-6, -2}, {-6, -2}});
  expect_file_table(v.isolated_pawn[1], {{-15, -17}, {-17, -17}, {-18, -17}, {-22, -22}});
  expect_file_table(v.connected_pawn[0], {{1, 5}, {1, 6}, {1, 6}, {1, 7}});
  expect_file_table(v.connected_pawn[1], {{11, 1}, {11, 1}, {11, 1}, {11, 1}});
  expect_file_table(v.backward_pawn[0], {{-5, -1}, {-5, -1}, {-5, -1}, {-5, -1}});
  expect_file_table(v.backward_pawn[1], {{-12, -14}, {-12, -17}, {-16, -17}, {-16, -17}});
}

TEST_F(EvalValues, PassedPawnByFileAndRank) {
  // The first entry of a file is its passed_pawn_file value, {5, 12} for file a and {7, 16} for
  // file d. Only these two files are written out; the loop below checks the mirroring of all
  // files, not the values of b and c.
  expect_table(v.passed_pawn[0], {{5, 12}, {10, 24}, {25, 46}, {53, 75}, {93, 110}, {144, 150}});
  expect_table(v.passed_pawn[3], {{7, 16}, {14, 32}, {36, 61}, {75, 100}, {130, 147}, {202, 200}});
  for (int file = 0; file < 8; ++file) {
    for (int r = 0; r < 6; ++r) EXPECT_EQ(v.passed_pawn[file][r], v.passed_pawn[7 - file][r]);
  }
}

TEST_F(EvalValues, DefaultsAreSaneAndNormalized) {
  EXPECT_TRUE(eval_values_sane());
  // False means that nothing had to be changed, so the defaults already keep the rules that
  // normalizing enforces.
  EXPECT_FALSE(normalize_eval_values());
}

// Each change breaks one rule in the midgame half only, and the endgame half must come back
// untouched. A third of 5 is 1 in integers, and the rook's cap drops from 10 to 3, the highest
// midgame value its table reaches. The checks do not stop the test on failure, so the restoring
// call at the end is still reached.
TEST_F(EvalValues, NormalizeRepairsEachRule) {
  eval_values.passed_pawn_delta[2] = score(3, 0);  // above a third of 5
  eval_values.mobility_cap[mobility_of_rook] = score(10, 47);  // never reached
  eval_values.pawn_storm[3] = score(7, 1);  // rises with the rank
  EXPECT_TRUE(normalize_eval_values());
  EXPECT_EQ(eval_values.passed_pawn_delta[2], score(1, 0));
  EXPECT_EQ(eval_values.mobility_cap[mobility_of_rook], score(3, 47));
  EXPECT_EQ(eval_values.pawn_storm[3], score(6, 1));
  // A second pass finds nothing to do: one call has to settle all the rules, without one repair
  // breaking another.
  EXPECT_FALSE(normalize_eval_values());
  init_eval_values();
}

TEST_F(EvalValues, SanityFailsOnUnorderedPieces) {
  // Only a copy is disordered, so piece_values itself can serve as the counterexample.
  score unordered[7];
  std::copy(std::begin(piece_values), std::end(piece_values), unordered);
  unordered[bishop] = score(300, 413);
  EXPECT_FALSE(piece_values_increase(unordered));
  EXPECT_TRUE(piece_values_increase(piece_values));
  // The endgame half would fall from 47 in entry 13 to -1 in the last one, a drop the sanity check
  // has to notice.
  eval_values.mobility_rook[14] = score(3, -1);
  EXPECT_FALSE(eval_values_sane());
  init_eval_values();
  EXPECT_TRUE(eval_values_sane());
}

TEST(Score, ArithmeticWrapsPerHalf) {
  const score a(100, -20);
  const score b(-30, 50);
  EXPECT_EQ(a + b, score(70, 30));
  EXPECT_EQ(a - b, score(130, -70));
  EXPECT_EQ(-a, score(-100, 20));
  EXPECT_EQ(a * 3, score(300, -60));
  // The midgame half wraps around at 16 bits while the endgame half stays 0: no carry may pass
  // from one half into the other.
  EXPECT_EQ(score(32767, 0) + score(1, 0), score(-32768, 0));
  EXPECT_EQ(score(), score(0, 0));
  EXPECT_NE(a, b);
}

TEST_F(EvalValues, ScaleAtTheEndsAndMidway) {
  EXPECT_EQ(scale(score(123, -45), 7448), 123);
  EXPECT_EQ(scale(score(123, -45), 9000), 123);
  EXPECT_EQ(scale(score(123, -45), 1000), -45);
  EXPECT_EQ(scale(score(123, -45), 0), -45);
  EXPECT_EQ(scale(score(123, -45), -500), -45);
  // 4224 is halfway, 1000 + 6448 / 2, so half of the 100 remains. Phases outside 1000 to 7448
  // count as the nearer end.
  EXPECT_EQ(scale(score(100, 0), 4224), 50);
  EXPECT_EQ(scale(score(-100, 0), 4224), -50);
}

// Negating a score must negate the scaled value at every phase, or a position and its
// colour-flipped twin would differ by a rounding step. Equal halves must come out unchanged
// whatever the phase.
TEST_F(EvalValues, ScaleIsOddAndExactOverEveryPhase) {
  const score samples[] = {{20, 20}, {618, 598}, {1, 0}, {0, 1}, {-7, 13}, {255, -1}, {30000, -30000}};
  for (int phase = 1000; phase <= 7448; ++phase) {
    const auto p = static_cast<std::int16_t>(phase);
    ASSERT_EQ(scale(score(20, 20), p), 20) << phase;
    ASSERT_EQ(scale(score(-333, -333), p), -333) << phase;
    for (score s : samples) ASSERT_EQ(scale(-s, p), -scale(s, p)) << phase << " " << s;
  }
}

}  // namespace
}  // namespace varnik
