/*
 * Checks the bit scans and the attack tables of the sliding and stepping pieces. A slow slider
 * that walks square by square serves as the reference: the magic lookups are compared with it for
 * each subset of each mask, and then for pseudo-random boards with pieces outside the masks. Other
 * tests pin edge squares, the squares between two others, and the exact layout of the magic
 * tables. The tables must be filled before the first lookup, which the fixture does once for the
 * suite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "chess/attacks.h"
#include "chess_tables.h"

namespace varnik {
namespace {

bitboard squares(std::initializer_list<square> list) {
  bitboard set = 0;
  for (square sq : list) set |= square_bit(sq);
  return set;
}

// Squares count from a1 = 0, one per file and eight per rank, so d4 is 3 + 3 * 8 = 27.
constexpr square a1 = 0, b1 = 1, d1 = 3, e1 = 4, h1 = 7, h2 = 15, b3 = 17, a4 = 24, d4 = 27, e5 = 36, f6 = 45, a7 = 48,
                 b6 = 41, g7 = 54, a8 = 56, e8 = 60, h8 = 63;

// Reference slider: walks each direction square by square until it leaves the board or hits
// an occupied square.
bitboard walk_attacks(square sq, bitboard occupancy, const int (&directions)[4][2]) {
  bitboard result = 0;
  for (const auto& d : directions) {
    // Signed numbers let a step off the left or lower edge become -1 and end the walk.
    int file = static_cast<int>(file_of(sq)) + d[0];
    int rank = static_cast<int>(rank_of(sq)) + d[1];
    for (; file >= 0 && file < 8 && rank >= 0 && rank < 8; file += d[0], rank += d[1]) {
      const square target = make_square(file, rank);
      result |= square_bit(target);
      // Tested after the square is added, so the blocker itself counts as attacked. The walk
      // starts one step away, so a piece on the slider's own square has no effect.
      if (has_square(occupancy, target)) break;
    }
  }
  return result;
}

// Each pair is a file step and a rank step.
constexpr int rook_directions[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
constexpr int bishop_directions[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};

class AttackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::init_chess_tables(); }
};

TEST_F(AttackTest, BitCountsAndScansAtTheExtremes) {
  EXPECT_EQ(popcount(0), 0u);
  EXPECT_EQ(popcount(all_squares), 64u);
  EXPECT_EQ(popcount_swar(0), 0u);
  EXPECT_EQ(popcount_swar(all_squares), 64u);
  for (square sq = 0; sq < 64; ++sq) {
    // Shifting a 64-bit value by 64 is undefined, so square 63 needs its own case. The bits above
    // must not disturb a scan for the lowest set bit, nor those below a scan for the highest.
    const bitboard above = sq == 63 ? 0 : all_squares << (sq + 1);
    const bitboard below = square_bit(sq) - 1;
    EXPECT_EQ(bitscan(square_bit(sq) | above), sq);
    EXPECT_EQ(bitscan_reverse(square_bit(sq) | below), sq);
    EXPECT_EQ(detail::bitscan_portable(square_bit(sq) | above), sq);
    EXPECT_EQ(detail::bitscan_reverse_portable(square_bit(sq) | below), sq);
    EXPECT_EQ(popcount_swar(below), sq);
  }
}

TEST_F(AttackTest, RookLookupsAtTheEdges) {
  EXPECT_EQ(rook_attacks(a1, 0), (file_a | rank_1) & ~square_bit(a1));
  EXPECT_EQ(popcount(rook_attacks(a1, 0)), 14u);
  // From a1 the rook reaches a2 = 8, a3 = 16 and the blocker on a4, then b1, c1 = 2 and the
  // blocker on d1.
  EXPECT_EQ(rook_attacks(a1, squares({a4, d1})), squares({8, 16, a4, b1, 2, d1}));
  // Blockers on edge squares are outside the mask and change nothing.
  EXPECT_EQ(rook_attacks(a1, squares({a8, h1})), rook_attacks(a1, 0));
  // Whether the piece's own square is occupied does not matter.
  EXPECT_EQ(rook_attacks(d4, square_bit(d4)), rook_attacks(d4, 0));
}

TEST_F(AttackTest, BishopAndQueenLookups) {
  EXPECT_EQ(popcount(bishop_attacks(d4, 0)), 13u);
  const bitboard blocked = bishop_attacks(d4, square_bit(f6));
  EXPECT_TRUE(has_square(blocked, f6));
  EXPECT_FALSE(has_square(blocked, g7));
  EXPECT_FALSE(has_square(blocked, h8));
  EXPECT_EQ(queen_attacks(e5, square_bit(g7)), rook_attacks(e5, square_bit(g7)) | bishop_attacks(e5, square_bit(g7)));
  EXPECT_EQ(popcount(queen_attacks(d4, 0)), 27u);
}

TEST_F(AttackTest, BetweenSquaresAndPawnAttacks) {
  EXPECT_EQ(between_squares[a1][h8], squares({9, 18, d4, e5, f6, g7}));
  // Squares that share no rank, file or diagonal have an empty set between them, as does a square
  // with itself.
  EXPECT_EQ(between_squares[a1][b3], 0u);
  EXPECT_EQ(between_squares[e1][e1], 0u);
  EXPECT_EQ(between_squares[e1][e8], squares({12, 20, 28, 36, 44, 52}));
  for (square a = 0; a < 64; ++a) {
    for (square b = 0; b < 64; ++b) ASSERT_EQ(between_squares[a][b], between_squares[b][a]) << a << " " << b;
  }
  // Square 22 is g3. A pawn on the h-file attacks one square only; a shift that wrapped round the
  // board would add one on the a-file.
  EXPECT_EQ(pawn_attacks[white][h2], squares({22}));
  EXPECT_EQ(pawn_attacks[black][a7], squares({b6}));
  EXPECT_EQ(pawn_attacks[white][e8], 0u);
  EXPECT_EQ(pawn_attacks[black][e1], 0u);
  EXPECT_EQ(knight_attacks[a1], squares({b3, 10}));
  EXPECT_EQ(king_attacks[h8], squares({62, 55, 54}));
  EXPECT_EQ(ray_north[h8], 0u);
  EXPECT_EQ(ray_south_west[a1], 0u);
  // A ray leaves out its starting square but includes the edge, while the between set leaves out
  // both ends.
  EXPECT_EQ(ray_north_east[a1], between_squares[a1][h8] | square_bit(h8));
}

TEST_F(AttackTest, MagicTableShapeIsExact) {
  // The shift is 64 minus the number of mask bits. The mask of a1 has six squares on the file and
  // six on the rank, so 64 - 12 = 52.
  EXPECT_EQ(rook_magics[a1].shift, 52u);
  EXPECT_EQ(rook_magics[a1].mask, 0x000101010101017eULL);
  EXPECT_EQ(rook_magics[a1].magic, 0x8080008040002010ULL);
  EXPECT_EQ(rook_magics[d4].shift, 54u);
  EXPECT_EQ(rook_magics[d4].mask, 0x0008080876080800ULL);
  EXPECT_EQ(rook_magics[d4].magic, 0x0800100080080084ULL);
  EXPECT_EQ(rook_magics[h8].mask, 0x7e80808080808000ULL);
  EXPECT_EQ(rook_magics[h8].magic, 0x8010408409044026ULL);
  EXPECT_EQ(bishop_magics[a1].mask, 0x0040201008040200ULL);
  EXPECT_EQ(bishop_magics[a1].magic, 0x8040020084009082ULL);
  EXPECT_EQ(bishop_magics[d4].shift, 55u);
  EXPECT_EQ(bishop_magics[d4].mask, 0x0040221400142200ULL);
  EXPECT_EQ(bishop_magics[d4].magic, 0x0060048188008010ULL);
  EXPECT_EQ(bishop_magics[h8].magic, 0x6440020400408b09ULL);
  // Each square's slots follow those of the square before it: a1 takes 2^12 = 4096 and b1, with
  // shift 53, 2^11 = 2048, so c1 starts at 6144. For bishops 64 + 32 = 96.
  EXPECT_EQ(rook_magics[1].offset, 4096u);
  EXPECT_EQ(rook_magics[2].offset, 6144u);
  EXPECT_EQ(bishop_magics[1].offset, 64u);
  EXPECT_EQ(bishop_magics[2].offset, 96u);
  for (square sq = 0; sq < 64; ++sq) {
    const bool corner = sq == 0 || sq == 7 || sq == 56 || sq == 63;
    const bool edge = file_of(sq) == 0 || file_of(sq) == 7 || rank_of(sq) == 0 || rank_of(sq) == 7;
    EXPECT_EQ(rook_magics[sq].shift, corner ? 52u : edge ? 53u : 54u) << sq;
    // Gives 1 for the four centre squares, then 3, 5 and 7 for each ring outwards. For d4, 2 * 3 -
    // 7 = -1 on both axes, so the ring is 1 and the shift 55, for nine mask bits.
    const int ring =
        std::max(std::abs(2 * static_cast<int>(file_of(sq)) - 7), std::abs(2 * static_cast<int>(rank_of(sq)) - 7));
    const unsigned bishop_shift = corner ? 58u : ring == 1 ? 55u : ring == 3 ? 57u : 59u;
    EXPECT_EQ(bishop_magics[sq].shift, bishop_shift) << sq;
  }
}

// Every subset of every mask must land on a slot holding exactly its attack set.
TEST_F(AttackTest, EverySubsetOfEveryMaskFindsItsAttacks) {
  for (square sq = 0; sq < 64; ++sq) {
    for (const bool is_rook : {true, false}) {
      const bitboard mask = is_rook ? rook_magics[sq].mask : bishop_magics[sq].mask;
      // Carry-rippler enumeration of all subsets of the mask.
      bitboard subset = 0;
      // The empty set is both the first subset and the sign that all have been seen, so the test
      // has to come after the body.
      do {
        const bitboard expected = walk_attacks(sq, subset, is_rook ? rook_directions : bishop_directions);
        const bitboard got = is_rook ? rook_attacks(sq, subset) : bishop_attacks(sq, subset);
        ASSERT_EQ(got, expected) << (is_rook ? "rook" : "bishop") << " on " << sq << " occupancy " << subset;
        // Subtracting the mask carries through the bits outside it. For the mask 5 the subsets
        // come as 0, 1, 4, 5, and then 5 - 5 = 0 ends the loop.
        subset = (subset - mask) & mask;
      } while (subset != 0);
    }
  }
}

TEST_F(AttackTest, LookupsIgnoreEverythingOutsideTheMask) {
  // A fixed start value makes each run test the same boards. It must not be zero, since the shifts
  // and xors below would then give zero for ever.
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The top six bits give a square from 0 to 63.
    const square sq = static_cast<square>(state >> 58);
    // Joining the state with a shifted copy of itself leaves fewer squares occupied, so the
    // sliders have longer ways to go. Edge squares and the slider's own square may be among them.
    const bitboard occupancy = state & (state >> 3);
    ASSERT_EQ(rook_attacks(sq, occupancy), walk_attacks(sq, occupancy, rook_directions));
    ASSERT_EQ(bishop_attacks(sq, occupancy), walk_attacks(sq, occupancy, bishop_directions));
  }
}

}  // namespace
}  // namespace varnik
