#include "movegen/move_validity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/notation.h"
#include "movegen/movegen.h"
#include "movegen/movegen_self_tests.h"
#include "shell/config.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

constexpr square sq(const char* name) { return make_square(name[0] - 'a', name[1] - '1'); }

class MoveValidity : public testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::init_chess_tables(); }

  bool valid(const char* fen, move m) {
    const position p = parse_fen_or_abort(conf.chess960, fen);
    return is_valid_move(p, m, calculate_check_map(p));
  }

  // For every 16-bit value with a source of ours (and a sample of the others): valid exactly when
  // calculate_moves produces it.
  void cross_check(const position& p, const std::string& fen) {
    const check_map check = calculate_check_map(p);
    std::vector<bool> generated(65536, false);
    for (const move m : calculate_moves(p, check)) generated[m] = true;
    int mismatches = 0;
    const bitboard ours = p.bitboards[p.side_to_move][all_pieces];
    for (unsigned value = 0; value < 65536 && mismatches < 5; ++value) {
      const move m = static_cast<move>(value);
      // Values whose source holds no piece of ours fail the first test; a sample of them suffices.
      if (!(ours & square_bit(move_source(m))) && value % 61 != 0) continue;
      if (is_valid_move(p, m, check) != generated[value]) {
        ++mismatches;
        ADD_FAILURE() << fen << ": move " << value << " (" << move_to_long(p, m, true) << ") generated "
                      << generated[value];
      }
    }
  }

  config conf;
};

TEST_F(MoveValidity, SelfTestTable) {
  testing::internal::CaptureStdout();
  test_move_legality(conf);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Checking move legality test... pass\n");
  EXPECT_FALSE(conf.chess960);
}

TEST_F(MoveValidity, StaleAndMalformedMoves) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  EXPECT_FALSE(valid(start, no_move));
  EXPECT_TRUE(valid(start, encode_move(sq("g1"), sq("f3"))));
  EXPECT_FALSE(valid(start, encode_move(sq("f3"), sq("g5"))));  // empty source
  EXPECT_FALSE(valid(start, encode_move(sq("g8"), sq("f6"))));  // the other side's knight
  EXPECT_FALSE(valid(start, encode_move(sq("g1"), sq("e2"))));  // own piece on the target
  EXPECT_FALSE(valid(start, static_cast<move>(encode_move(sq("g1"), sq("f3")) | 0x4000)));  // stray promotion bits
  EXPECT_FALSE(valid(start, encode_move(sq("g1"), sq("f3"), move_castle)));
  EXPECT_FALSE(valid(start, encode_move(sq("e1"), sq("g1"), move_castle)));  // pieces in the way
  EXPECT_FALSE(valid(start, encode_move(sq("e2"), sq("e5"))));
  EXPECT_TRUE(valid(start, encode_move(sq("e2"), sq("e4"))));
}

TEST_F(MoveValidity, PawnMoves) {
  const char* fen = "4k3/1P6/8/3p4/4P3/4p3/3P4/4K3 w - - 0 1";
  EXPECT_TRUE(valid(fen, encode_move(sq("e4"), sq("d5"))));
  EXPECT_FALSE(valid(fen, encode_move(sq("e4"), sq("f5"))));  // capture onto an empty square
  EXPECT_TRUE(valid(fen, encode_move(sq("d2"), sq("d4"))));
  EXPECT_TRUE(valid(fen, encode_move(sq("d2"), sq("d3"))));
  EXPECT_TRUE(valid(fen, encode_move(sq("d2"), sq("e3"))));
  EXPECT_FALSE(valid(fen, encode_promotion(sq("e4"), sq("e5"), queen)));  // promotion type short of the last rank
  EXPECT_FALSE(valid(fen, encode_move(sq("b7"), sq("b8"))));  // the last rank without promotion
  EXPECT_TRUE(valid(fen, encode_promotion(sq("b7"), sq("b8"), knight)));
  EXPECT_FALSE(valid("4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", encode_move(sq("e2"), sq("e3"))));  // push onto a piece
  EXPECT_FALSE(valid("4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", encode_move(sq("e2"), sq("e4"))));  // jump over it
}

TEST_F(MoveValidity, PinsChecksAndEnPassant) {
  EXPECT_FALSE(valid("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", encode_move(sq("e2"), sq("c3"))));  // pinned knight
  EXPECT_TRUE(valid("4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", encode_move(sq("e2"), sq("e7"))));
  EXPECT_FALSE(valid("4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", encode_move(sq("e2"), sq("d2"))));
  // Double check: only the king may move.
  EXPECT_FALSE(valid("4r1k1/8/8/8/8/3n4/3Q4/R3K2R w KQ - 0 1", encode_move(sq("d2"), sq("d3"))));
  EXPECT_TRUE(valid("4r1k1/8/8/8/8/3n4/3Q4/R3K2R w KQ - 0 1", encode_move(sq("e1"), sq("f1"))));
  // En passant by a pawn that does not attack the square, with an enemy pawn beside it.
  EXPECT_FALSE(valid("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", encode_move(sq("c5"), sq("c6"), move_enpassant)));
  EXPECT_TRUE(valid("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", encode_move(sq("c5"), sq("d6"), move_enpassant)));
  EXPECT_FALSE(valid("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", encode_move(sq("c5"), sq("d6"))));  // wrong type
  EXPECT_FALSE(valid("4k3/8/8/2PpP3/8/8/8/4K3 w - - 0 1", encode_move(sq("c5"), sq("d6"), move_enpassant)));
}

TEST_F(MoveValidity, AgreesWithGenerationForEveryValue) {
  std::vector<std::string> fens;
  std::ifstream file("test/testpositions.txt");
  for (std::string line; std::getline(file, line);) fens.push_back(line);
  ASSERT_GT(fens.size(), 100u);
  for (const perft_case& entry : perft_suite()) fens.emplace_back(entry.fen);
  for (const std::string& fen : fens) {
    const position p = parse_fen_or_abort(conf.chess960, fen);
    cross_check(p, fen);
    // One ply later too, so that positions with en passant and fewer castling rights are covered.
    const std::vector<move> moves = calculate_moves(p);
    if (!moves.empty()) {
      position next = p;
      apply_move(next, moves[moves.size() / 2]);
      cross_check(next, fen + " after " + move_to_long(p, moves[moves.size() / 2], false));
    }
  }
}

TEST_F(MoveValidity, AgreesWithGenerationInChess960) {
  conf.chess960 = true;
  for (const char* fen :
       {"bqnb1rkr/p2p1ppp/1p3n2/2p1p3/8/1NPN4/PPBPPPPP/BQ3RKR w HFhf c6 0 5", "1r4k1/8/8/8/8/8/8/R5KR w AH - 0 1",
        "4k3/8/8/8/8/8/8/RK5R w AH - 0 1", "4k3/8/8/8/8/8/8/rR1K4 w B - 0 1", "rk4r1/8/8/8/8/8/8/RK4R1 b AGag - 0 1",
        "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BGbg - 0 1", "8/8/8/8/8/8/4k3/R5K1 w A - 0 1",
        "1k2r1bq/rppp1ppp/3nn3/4p3/4P2P/3N1P2/PPPP3P/RK1BRN1Q b AEe - 0 1",
        "rk1br1bq/ppppp2p/3nn1p1/5p2/8/3NPBN1/PPPP1PPP/RK2R1BQ w AEae - 0 1"}) {
    cross_check(parse_fen_or_abort(conf.chess960, fen), fen);
  }
}

}  // namespace
}  // namespace varnik
