#include "eval/evaluate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "chess/move.h"
#include "eval/evaluation_report.h"
#include "eval/game_phase.h"
#include "tests/eval/eval_test_support.h"

namespace varnik {
namespace {

using testing_support::from_fen;

constexpr square sq(const char* name) { return make_square(name[0] - 'a', name[1] - '1'); }
constexpr move mv(const char* from, const char* to, move_flags type = move_normal) {
  return encode_move(sq(from), sq(to), type);
}

class Evaluate : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::init_all_tables();
    ASSERT_TRUE(table.set_size(1, false));
  }
  pawn_structure_hash_table table;
  pawn_structure_hash_table_stats counts;
  pawn_table_access pawns{&table, counts};
};

TEST_F(Evaluate, OppositeBishopsHalve) {
  const position opposite_colours = from_fen("4k3/p7/8/3b4/8/8/P7/2B1K3 w - - 0 1");
  EXPECT_EQ(adjust_drawish(opposite_colours, 100), 50);
  EXPECT_EQ(adjust_drawish(opposite_colours, -101), -50);
  const position same_colour = from_fen("4k3/p7/8/2b5/8/8/P7/2B1K3 w - - 0 1");
  EXPECT_EQ(adjust_drawish(same_colour, 100), 100);
}

TEST_F(Evaluate, PawnlessLeader) {
  // A rook up against nothing keeps its value (572 - 0 > 356).
  EXPECT_EQ(adjust_drawish(from_fen("4k3/p7/8/8/8/8/8/R3K3 w - - 0 1"), 200), 200);
  // A lone bishop cannot win: 0.
  EXPECT_EQ(adjust_drawish(from_fen("4k3/pp6/8/8/8/8/8/B3K3 w - - 0 1"), 150), 0);
  // Rook against knight, the rook side without pawns: halved.
  EXPECT_EQ(adjust_drawish(from_fen("4k3/pp6/8/8/8/8/8/R2nK3 w - - 0 1"), 101), 50);
  // The leader has pawns: unchanged. Zero stays zero.
  EXPECT_EQ(adjust_drawish(from_fen("4k3/8/8/8/8/8/PP6/B3K3 w - - 0 1"), 150), 150);
  EXPECT_EQ(adjust_drawish(from_fen("4k3/pp6/8/8/8/8/8/R2nK3 w - - 0 1"), 0), 0);
  // Black leads without pawns and with only a bishop more.
  EXPECT_EQ(adjust_drawish(from_fen("4k1b1/8/8/8/8/8/PP6/4K3 w - - 0 1"), -80), 0);
}

TEST_F(Evaluate, KnownEndingsComeFromTheirRuleForEitherSide) {
  EXPECT_EQ(evaluate(pawns, from_fen("k7/8/7p/8/8/8/8/1K6 b - - 1 1")), 24002);
  EXPECT_EQ(evaluate(pawns, from_fen("8/3k4/8/8/5K2/8/8/8 w - - 0 1")), 0);
}

TEST_F(Evaluate, WithoutAPawnTableTheValueIsTheSame) {
  pawn_structure_hash_table none;
  ASSERT_FALSE(none.set_size(0, false));
  const char* fens[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 4 4",
                        "4k3/p1p3pp/1p2p3/3pP3/2PP4/1P4P1/P6P/4K3 w - - 0 1"};
  for (const char* fen : fens) {
    const position p = from_fen(fen);
    EXPECT_EQ(evaluate({&none, counts}, p), evaluate(pawns, p)) << fen;
    EXPECT_EQ(evaluate({nullptr, counts}, p), evaluate(pawns, p)) << fen;
    EXPECT_EQ(evaluate(pawns, p), evaluate(pawns, p)) << fen;  // warm
  }
}

// Positions parse_fen accepts, however odd: evaluate and the report stay defined.
TEST_F(Evaluate, OddMaterialStaysDefined) {
  const char* fens[] = {
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1",  // bare kings
      "k7/8/8/8/8/8/QQQQ4/QQQQQ2K b - - 0 1",  // nine queens
      "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1",  // pawns on every file
      "rnbqkbnr/8/8/8/8/8/8/RNBQKBNR w KQkq - 0 1",  // no pawns
      "P3k3/8/8/8/8/8/8/4K2p w - - 0 1",  // pawns on the last ranks
      "NNNNNNNN/NNNNNNNN/N7/8/8/8/8/K6k w - - 0 1",  // seventeen knights
      "1k6/pppppppp/pppppppp/8/8/PPPPPPPP/PPPPPPPP/6K1 w - - 0 1",  // sixteen pawns each
  };
  for (const char* fen : fens) {
    position p;
    std::string error;
    static const config conf;
    if (!parse_fen(conf.chess960, fen, p, &error)) {
      std::cout << "rejected: " << fen << ": " << error << "\n";
      continue;
    }
    const int value = evaluate(pawns, p);
    EXPECT_GE(value, -32000) << fen;
    EXPECT_LE(value, 32000) << fen;
    EXPECT_FALSE(evaluation_report(pawns, p).empty()) << fen;
  }
}

TEST_F(Evaluate, MoveBaseDelta) {
  const position start;
  EXPECT_EQ(move_base_delta(start, mv("b1", "c3")), 43);  // (0,-2) - (-43,-34), midgame
  EXPECT_EQ(move_base_delta(start, mv("e2", "e4")), 15);  // (10,0) - (-5,0)
  // Castling king side: king e1 -> g1, rook h1 -> f1.
  const position castling = from_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const int phase = game_phase(castling);
  EXPECT_EQ(move_base_delta(castling, mv("e1", "g1", move_castle)), scale(score(-20 + 50 + 1 + 3, 5 - 35), phase));
  EXPECT_EQ(move_base_delta(castling, mv("e1", "c1", move_castle)), scale(score(-20 + 40 + 3 + 3, 5 - 15), phase));
  // A pawn takes a queen: the queen's value and square come in.
  const position capture = from_fen("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  EXPECT_EQ(move_base_delta(capture, mv("e4", "d5")),
            scale(score(1228 + 1 + 5 - 10, 1168 + 5 + 0), game_phase(capture)));
  // Promotion: a queen for the pawn.
  const position promotion = from_fen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(move_base_delta(promotion, encode_promotion(sq("a7"), sq("a8"), queen)),
            scale(score(10 + 1228 - 1 - 77, 1168 - 30 - 80), game_phase(promotion)));
  // En passant: the pawn beside the target goes.
  const position en_passant = from_fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  EXPECT_EQ(move_base_delta(en_passant, mv("e5", "d6", move_enpassant)),
            scale(score(-5 + 77 + 5 + 0, 80), game_phase(en_passant)));
}

TEST_F(Evaluate, RootOrderCapturesFirstThenPieceSquareGain) {
  const position p = from_fen("4k3/8/8/3q3p/4P3/8/8/3QK1N1 w - - 0 1");
  const move pawn_takes_queen = mv("e4", "d5");
  const move queen_takes_queen = mv("d1", "d5");
  const move queen_takes_pawn = mv("d1", "h5");
  const move knight_out = mv("g1", "f3");
  const move king_step = mv("e1", "e2");
  std::vector<move_info> moves = {
      {king_step, 0}, {queen_takes_pawn, 0}, {knight_out, 0}, {queen_takes_queen, 0}, {pawn_takes_queen, 0}};
  order_root_moves(moves, p);
  ASSERT_EQ(moves.size(), 5u);
  EXPECT_EQ(moves[0].m, pawn_takes_queen);
  EXPECT_EQ(moves[1].m, queen_takes_queen);
  EXPECT_EQ(moves[2].m, queen_takes_pawn);
  EXPECT_EQ(moves[3].m, knight_out);
  EXPECT_EQ(moves[4].m, king_step);
  EXPECT_EQ(moves[0].sort, 1228 * 1000000 - 77 + move_base_delta(p, pawn_takes_queen));
  for (std::size_t i = 1; i < moves.size(); ++i) EXPECT_GE(moves[i - 1].sort, moves[i].sort);
}

TEST_F(Evaluate, RootOrderIsStable) {
  const position start;
  // h2-h3 and a2-a3 gain the same; b2-b3 and g2-g3 too. Their given order must survive.
  std::vector<move_info> moves = {
      {mv("h2", "h3"), 0}, {mv("g2", "g3"), 0}, {mv("a2", "a3"), 0}, {mv("b2", "b3"), 0}, {mv("b1", "c3"), 0}};
  order_root_moves(moves, start);
  std::vector<move> order;
  for (const move_info& entry : moves) order.push_back(entry.m);
  // Gains: c3 43, g3 and b3 3, h3 and a3 2.
  const std::vector<move> expected = {mv("b1", "c3"), mv("g2", "g3"), mv("b2", "b3"), mv("h2", "h3"), mv("a2", "a3")};
  EXPECT_EQ(order, expected);
}

// Every test position against its colour-flipped twin.
TEST_F(Evaluate, SymmetricOverTestPositions) {
  std::ifstream file("test/testpositions.txt");
  if (!file) GTEST_SKIP() << "test/testpositions.txt not found";
  int count = 0;
  for (std::string fen; std::getline(file, fen);) {
    const position p = from_fen(fen);
    const position twin = from_fen(mirror_fen(fen));
    ASSERT_EQ(p.base_eval, -twin.base_eval) << fen;
    ASSERT_EQ(evaluate(pawns, p), evaluate(pawns, twin)) << fen << "\n"
                                                         << evaluation_report(pawns, p) << mirror_fen(fen) << "\n"
                                                         << evaluation_report(pawns, twin);
    ++count;
  }
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace varnik
