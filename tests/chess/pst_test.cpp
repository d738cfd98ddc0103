/*
 * Checks the piece-square tables: a few fixed values, the left-right mirror within White's half,
 * and the top-bottom mirror that ties Black's half to it.
 */
#include "chess/pst.h"

#include <gtest/gtest.h>

#include "chess/bitboard.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

class Pst : public ::testing::Test {
 protected:
  // This runs before each test, but the call_once inside fills the tables only the first time.
  void SetUp() override { testing_support::init_chess_tables(); }
};

constexpr square b1 = 1, g1 = 6, c3 = 18, b8 = 57, g8 = 62, e4 = 28;

TEST_F(Pst, KnightCornersAgreeAcrossMirrors) {
  const score expected(-43, -34);
  EXPECT_EQ(pst[white][knight][b1], expected);
  EXPECT_EQ(pst[white][knight][g1], expected);
  EXPECT_EQ(pst[black][knight][b8], expected);
  EXPECT_EQ(pst[black][knight][g8], expected);
  EXPECT_EQ(pst[white][knight][c3], score(0, -2));
}

TEST_F(Pst, MirrorRulesHoldForEveryEntry) {
  for (int kind = pawn; kind <= king; ++kind) {
    for (square sq = 0; sq < 64; ++sq) {
      // Flipping the three rank bits mirrors the board: 28 (e4) ^ 56 is 36 (e5). Black's entry has
      // the same sign as White's; it is not negated.
      EXPECT_EQ(pst[black][kind][sq], pst[white][kind][sq ^ 56]) << kind << " " << sq;
      EXPECT_EQ(pst[white][kind][sq], pst[white][kind][make_square(7 - file_of(sq), rank_of(sq))]);
    }
  }
}

TEST_F(Pst, PawnAndRookShape) {
  for (square sq = 0; sq < 64; ++sq) {
    EXPECT_EQ(pst[white][pawn][sq].eg, 0);
    EXPECT_EQ(pst[white][rook][sq].eg, 0);
    EXPECT_EQ(pst[white][no_piece][sq], score());
    EXPECT_EQ(pst[black][no_piece][sq], score());
    if (rank_of(sq) == 0 || rank_of(sq) == 7) {
      EXPECT_EQ(pst[white][pawn][sq], score());
    }
  }
  EXPECT_EQ(pst[white][pawn][e4], score(10, 0));
  EXPECT_EQ(pst[white][king][g1], score(50, -35));
  EXPECT_EQ(pst[black][king][g8], score(50, -35));
}

}  // namespace
}  // namespace varnik
