#include "eval/piece_terms.h"

#include <gtest/gtest.h>

#include "eval/king_attack.h"
#include "tests/eval/eval_test_support.h"

namespace varnik {
namespace {

using testing_support::explain;

struct term_case {
  const char* fen;
  report_row row;
  score white_term;
  score black_term;
};

void PrintTo(const term_case& c, std::ostream* out) { *out << c.fen << " row " << c.row; }

class PieceTerm : public ::testing::TestWithParam<term_case> {};

TEST_P(PieceTerm, IsolatedTermHasItsValue) {
  const term_case& c = GetParam();
  const auto result = explain(c.fen);
  EXPECT_EQ(result.term(c.row, white), c.white_term);
  EXPECT_EQ(result.term(c.row, black), c.black_term);
}

const term_case piece_term_cases[] = {
    // Trapped rooks: shut in by the own king with own pawns on every file beyond it.
    {"4k3/8/8/8/8/8/5PPP/4K2R w K - 0 1", row_trapped_rook, {-16, 0}, {}},
    {"4k3/8/8/8/8/8/5PPP/4K2R w - - 0 1", row_trapped_rook, {-101, 0}, {}},
    {"6k1/8/8/8/8/8/7P/6KR w - - 0 1", row_trapped_rook, {-101, 0}, {}},
    {"6k1/8/8/8/8/8/6PP/5K1R w - - 0 1", row_trapped_rook, {-101, 0}, {}},
    {"6k1/8/8/8/8/8/7P/5K1R w - - 0 1", row_trapped_rook, {}, {}},  // the g-file is open
    {"4k3/8/8/8/8/8/PPP5/R1K5 w - - 0 1", row_trapped_rook, {-101, 0}, {}},
    {"r1k5/ppp5/8/8/8/8/8/4K3 w - - 0 1", row_trapped_rook, {}, {-101, 0}},
    // Absolute pins against the enemy king.
    {"4k3/8/2n5/1B6/8/8/8/4K3 w - - 0 1", row_absolute_pins, {1, 43}, {}},
    {"4k3/3p4/2n5/1B6/8/8/8/4K3 w - - 0 1", row_absolute_pins, {}, {}},
    {"4k3/8/8/4n3/8/8/8/4RK2 w - - 0 1", row_absolute_pins, {1, 43}, {}},
    {"4k3/8/8/4r3/8/8/8/4QK2 w - - 0 1", row_absolute_pins, {17, 1}, {}},
    {"4K3/8/8/4R3/8/8/8/4qk2 w - - 0 1", row_absolute_pins, {}, {17, 1}},
    // Threats: a queen defended only by its king is attacked, not hanging.
    {"4k3/3q4/8/2N5/8/8/8/4K3 w - - 0 1", row_attacked_pieces, {25, 6}, {}},
    {"4k3/3q4/8/2N5/8/8/8/4K3 w - - 0 1", row_hanging_pieces, {}, {}},
    {"7k/3q4/8/2N5/8/8/8/4K3 w - - 0 1", row_hanging_pieces, {28, 11}, {}},
    {"7k/3q4/8/2N5/8/8/8/4K3 w - - 0 1", row_attacked_pieces, {}, {}},
    {"4k3/8/8/8/3N4/4P3/8/4K3 w - - 0 1", row_defended_by_pawn, {8, 4}, {}},
    // Rook files, the seventh rank and rooks that see each other.
    {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", row_rooks_on_open_file, {23, 14}, {}},
    {"4k3/3p4/8/8/8/8/8/3RK3 w - - 0 1", row_rooks_on_open_file, {10, 7}, {}},
    {"4k3/8/8/8/8/8/3P4/3RK3 w - - 0 1", row_rooks_on_open_file, {}, {}},
    {"7k/R7/8/8/8/8/8/4K3 w - - 0 1", row_rooks_on_7th_rank, {18, 32}, {}},
    {"7k/Q7/8/8/8/8/8/4K3 w - - 0 1", row_rooks_on_7th_rank, {18, 32}, {}},
    {"8/R7/7k/8/8/8/8/4K3 w - - 0 1", row_rooks_on_7th_rank, {}, {}},
    {"4k3/8/8/8/8/8/r7/K7 w - - 0 1", row_rooks_on_7th_rank, {}, {18, 32}},
    {"4k3/8/8/8/8/8/8/R2RK3 w - - 0 1", row_connected_rooks, {2, 8}, {}},
    {"4k3/8/8/8/8/8/8/RN1RK3 w - - 0 1", row_connected_rooks, {}, {}},
    // Outposts: no enemy pawn can ever chase the piece away.
    {"4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", row_outposts, {17, 29}, {}},
    {"4k3/8/8/3N4/8/8/8/4K3 w - - 0 1", row_outposts, {11, 12}, {}},
    {"4k3/2p5/8/3N4/4P3/8/8/4K3 w - - 0 1", row_outposts, {}, {}},
    {"4k3/8/8/3B4/4P3/8/8/4K3 w - - 0 1", row_outposts, {9, 10}, {}},
    {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", row_outposts, {}, {}},
    // Mobility of a lone knight in the corner (b3, c2) and in the centre (8 squares).
    {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", row_mobility, {17, 5}, {}},
    {"4k3/8/8/8/3N4/8/8/4K3 w - - 0 1", row_mobility, {32, 37}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PieceTerm, ::testing::ValuesIn(piece_term_cases));

TEST(KingZone, Shapes) {
  auto bit = [](const char* name) { return square_bit(make_square(name[0] - 'a', name[1] - '1')); };
  bitboard g8_zone = 0;
  for (const char* name : {"f8", "h8", "f7", "g7", "h7", "f6", "g6", "h6"}) g8_zone |= bit(name);
  EXPECT_EQ(king_zone[white][62], g8_zone);
  bitboard e4_block = 0;
  for (int file = 3; file <= 5; ++file) {
    for (int rank = 1; rank <= 4; ++rank) e4_block |= square_bit(make_square(file, rank));
  }
  EXPECT_EQ(king_zone[white][28], e4_block);
  EXPECT_EQ(king_zone[black][28], e4_block << 8);
}

TEST(KingAttack, IndexOfAShieldedKing) {
  // Queen h5 and rook e6 hit the zone of g8 (weights 36); five weak squares (25); one safe rook
  // check on e8 (1); the shield f7 g7 h7 (93) takes 42: index 20, one more with white to move.
  EXPECT_EQ(explain("6k1/5ppp/4R3/7Q/8/8/8/6K1 w - - 0 1").term(row_king_attack, white), score(27, 27));
  EXPECT_EQ(explain("6k1/5ppp/4R3/7Q/8/8/8/6K1 b - - 0 1").term(row_king_attack, white), score(25, 25));
}

TEST(KingAttack, PreconditionsAndClamp) {
  // One attacker only, no queen, or less than queen and rook of material: nothing.
  EXPECT_EQ(explain("6k1/5ppp/8/7Q/8/8/8/R5K1 w - - 0 1").term(row_king_attack, white), score());
  EXPECT_EQ(explain("6k1/5ppp/4R3/7R/8/8/8/6K1 w - - 0 1").term(row_king_attack, white), score());
  EXPECT_EQ(explain("6k1/5ppp/4N3/7Q/8/8/8/6K1 w - - 0 1").term(row_king_attack, white), score());
  // A naked king in the middle of the board, surrounded by every white piece.
  const auto hopeless = explain("8/8/2N1N3/1R2k2R/2B3B1/8/3Q4/4K3 b - - 0 1");
  EXPECT_EQ(hopeless.term(row_king_attack, white), score(500, 500));
  EXPECT_GE(hopeless.info.king_attackers[white], 2);
}

TEST(AttackMaps, UnionOfThePiecesAndTheKing) {
  const auto result = explain("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const bitboard* maps = result.info.attack_maps[white];
  EXPECT_EQ(maps[attacks_by_pawns], 0x0000000000FF0000ULL);
  EXPECT_EQ(maps[attacks_all], maps[attacks_by_pawns] | maps[attacks_by_knights] | maps[attacks_by_bishops] |
                                   maps[attacks_by_rooks] | maps[attacks_by_queens] | king_attacks[4]);
  EXPECT_EQ(result.info.attack_maps[black][attacks_by_pawns], 0x0000FF0000000000ULL);
}

}  // namespace
}  // namespace varnik
