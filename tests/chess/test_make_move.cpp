/*
 * Checks that making a move leaves a position correct by comparing it with one reached another
 * way. Values updated step by step are set against a full recomputation, and the position after a
 * move against one parsed from the expected FEN. Hand-picked cases cover the special moves, null
 * moves and hash keys; random legal games then mix them. The Chess960 mode sits in the fixture's
 * config and stays as the last parse left it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/piece_values.h"
#include "chess/zobrist.h"
#include "chess_tables.h"
#include "movegen/movegen.h"
#include "shell/config.h"

namespace varnik {
namespace {

// e4 is file 4 and rank 3, so 3 * 8 + 4 = 28. The name is not checked: it must be a lower-case
// file letter followed by a rank digit.
constexpr square sq(const char* name) { return make_square(name[0] - 'a', name[1] - '1'); }

class MakeMoveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::init_chess_tables(); }

  position parse(std::string_view fen, bool chess960 = false) {
    conf.chess960 = chess960;
    position p;
    std::string error;
    EXPECT_TRUE(parse_fen(conf.chess960, fen, p, &error)) << fen << ": " << error;
    return p;
  }

  // Every incremental field against its from-scratch value, then the full consistency check.
  static void expect_consistent(const position& p, const std::string& context) {
    // A difference from the recomputed copy means that apply_move missed an update. The halfmove
    // clock is not compared, so tests that need it check it themselves.
    position fresh = p;
    update_derived(fresh);
    EXPECT_EQ(p.hash, fresh.hash) << context;
    EXPECT_EQ(p.pawn_hash, fresh.pawn_hash) << context;
    EXPECT_EQ(p.material[white], fresh.material[white]) << context;
    EXPECT_EQ(p.material[black], fresh.material[black]) << context;
    EXPECT_EQ(p.base_eval, fresh.base_eval) << context;
    EXPECT_EQ(p.piece_sum, fresh.piece_sum) << context;
    EXPECT_TRUE(std::equal(std::begin(p.board), std::end(p.board), std::begin(fresh.board))) << context;
    for (color c : {white, black}) {
      for (int i = 0; i < 8; ++i) EXPECT_EQ(p.bitboards[c][i], fresh.bitboards[c][i]) << context << " set " << i;
      EXPECT_EQ(p.king_pos[c], fresh.king_pos[c]) << context;
    }
    std::string error;
    EXPECT_TRUE(verify_position(p, error)) << context << ": " << error;
  }

  // Makes the move and checks the result against a position parsed from the expected FEN.
  void expect_move(std::string_view before, move m, std::string_view after, bool chess960 = false) {
    position p = parse(before, chess960);
    apply_move(p, m);
    expect_consistent(p, std::string(before));
    EXPECT_EQ(position_to_fen(conf.chess960, p), after) << before;
    const position expected = parse(after, chess960);
    EXPECT_EQ(p.hash, expected.hash) << before;
  }

  config conf;
};

TEST_F(MakeMoveTest, DoublePushSetsEnPassantOnlyWhenAPawnCanTake) {
  position p = parse("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  apply_move(p, encode_move(sq("e2"), sq("e4")));
  // No black pawn stands on d4 or f4, so nothing can take on e3 and the field is 0. That is a1,
  // never an en-passant square, so it can mean none.
  EXPECT_EQ(p.enpassant_square, 0);
  EXPECT_EQ(p.hash, parse("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -").hash);
  EXPECT_EQ(p.halfmove_clock, 0);
  // f7f5 lands beside the white pawn on e5, which can take on f6, so the last push sets the
  // square.
  for (const auto& [from, to] : {std::pair{"d7", "d5"}, {"e4", "e5"}, {"f7", "f5"}}) {
    apply_move(p, encode_move(sq(from), sq(to)));
    expect_consistent(p, from);
  }
  EXPECT_EQ(p.enpassant_square, sq("f6"));
  EXPECT_EQ(position_to_fen(conf.chess960, p), "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6");
}

TEST_F(MakeMoveTest, CastlingRightsGoWithRookAndKingMoves) {
  // A rook captured on its home square takes the opponent's right; the capturing rook takes its own.
  expect_move("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", encode_move(sq("h1"), sq("h8")), "r3k2R/8/8/8/8/8/8/R3K3 b Qq -");
  expect_move("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", encode_move(sq("a1"), sq("a2")), "r3k2r/8/8/8/8/8/R7/4K2R b Kkq -");
  expect_move("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", encode_move(sq("e8"), sq("d8")), "r2k3r/8/8/8/8/8/8/R3K2R w KQ -");

  // The largest clock a FEN can give still counts on without overflow.
  position late = parse("4k3/8/8/8/8/8/8/4K3 w - - 2147483647");
  apply_move(late, encode_move(sq("e1"), sq("e2")));
  EXPECT_EQ(late.halfmove_clock, std::numeric_limits<std::int32_t>::min());

  // The capture removes exactly the one-bit key of the lost right.
  position p = parse("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  position q = parse("r3k2r/8/8/8/8/8/8/R3K2R w KQq -");
  // The positions differ only in black's right on file h, bit 7, so all else cancels in the XOR
  // and one key remains.
  EXPECT_EQ(p.hash ^ q.hash, zobrist::castle_keys[black][0x80]);
}

TEST_F(MakeMoveTest, PromotionsAndEnPassant) {
  position p = parse("1n2k3/P7/8/8/8/8/8/4K3 w - - 3 40");
  const std::uint64_t pieces_before = p.piece_sum;
  apply_move(p, encode_promotion(sq("a7"), sq("b8"), queen));
  expect_consistent(p, "axb8=Q");
  // With no pawn left, the pawn hash has nothing in it and is 0.
  EXPECT_EQ(p.pawn_hash, 0u);
  EXPECT_EQ(p.material[black], score());
  EXPECT_EQ(p.material[white], piece_values[queen]);
  // The pawn leaves, the queen arrives and the captured knight leaves: three changes to one sum.
  EXPECT_EQ(p.piece_sum,
            pieces_before - piece_sum_unit(white, pawn) + piece_sum_unit(white, queen) - piece_sum_unit(black, knight));
  EXPECT_EQ(p.halfmove_clock, 0);
  EXPECT_EQ(position_to_fen(conf.chess960, p), "1Q2k3/8/8/8/8/8/8/4K3 b - -");

  for (piece_type piece : {knight, bishop, rook, queen}) {
    position quiet = parse("4k3/P7/8/8/8/8/8/4K3 w - -");
    apply_move(quiet, encode_promotion(sq("a7"), sq("a8"), piece));
    expect_consistent(quiet, "a8 promotion");
    EXPECT_EQ(quiet.board[sq("a8")], board_byte(white, piece));
  }

  // The target d6 is empty; the pawn to remove is on d5, one rank behind it.
  expect_move("4k3/8/8/3pP3/8/8/8/4K3 w - d6", encode_move(sq("e5"), sq("d6"), move_enpassant),
              "4k3/8/3P4/8/8/8/8/4K3 b - -");
  position ep = parse("4k3/8/8/8/3Pp3/8/8/4K3 b - d3");
  apply_move(ep, encode_move(sq("e4"), sq("d3"), move_enpassant));
  EXPECT_EQ(ep.bitboards[white][pawn_control], 0u);
  EXPECT_EQ(ep.bitboards[black][pawn_control], square_bit(sq("c2")) | square_bit(sq("e2")));
  expect_consistent(ep, "exd3 e.p.");
}

TEST_F(MakeMoveTest, CastlingInStandardChessAndChess960) {
  struct castling_case {
    const char* before;
    const char* from;
    const char* to;
    const char* after;
    bool chess960;
  };
  // A castling move names the king's own start and target squares, which may be equal. With the
  // king on f1 and the rook on g1 the two trade places, so clearing a square after it has been
  // filled would lose a piece.
  const castling_case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 4 1", "e1", "g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq -", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8", "c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ -", false},
      // King already on g1: only the rook moves.
      {"4k3/8/8/8/8/8/8/6KR w H -", "g1", "g1", "4k3/8/8/8/8/8/8/5RK1 b - -", true},
      {"4k3/8/8/8/8/8/8/4K1R1 w G -", "e1", "g1", "4k3/8/8/8/8/8/8/5RK1 b - -", true},
      // The king lands on the rook's square and the rook on the king's.
      {"4k3/8/8/8/8/8/8/5KR1 w G -", "f1", "g1", "4k3/8/8/8/8/8/8/5RK1 b - -", true},
      {"4k3/8/8/8/8/8/8/RK6 w A -", "b1", "c1", "4k3/8/8/8/8/8/8/2KR4 b - -", true},
      {"4k3/8/8/8/8/8/8/2RK4 w C -", "d1", "c1", "4k3/8/8/8/8/8/8/2KR4 b - -", true},
      {"1rk5/8/8/8/8/8/8/4K3 b b -", "c8", "c8", "2kr4/8/8/8/8/8/8/4K3 w - -", true},
  };
  for (const castling_case& c : cases) {
    position p = parse(c.before, c.chess960);
    const int clock = p.halfmove_clock;
    apply_move(p, encode_move(sq(c.from), sq(c.to), move_castle));
    expect_consistent(p, c.before);
    // Castling is neither a capture nor a pawn move, so the clock goes on: 4 becomes 5 in the
    // first case.
    EXPECT_EQ(p.halfmove_clock, clock + 1) << c.before;
    EXPECT_EQ(position_to_fen(conf.chess960, p), c.after) << c.before;
    EXPECT_EQ(p.hash, parse(c.after, c.chess960).hash) << c.before;
  }
}

TEST_F(MakeMoveTest, NullMoveSwapsSideAndEnPassantOnly) {
  position p = parse("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
  const position before = p;
  // make_null_move stores the square it is given and returns the one it replaces, so a second call
  // with the saved square undoes the first.
  const unsigned old_square = make_null_move(p, 0);
  EXPECT_EQ(old_square, sq("f6"));
  EXPECT_EQ(p.side_to_move, black);
  EXPECT_EQ(p.enpassant_square, 0);
  EXPECT_EQ(p.hash, compute_hash(p));
  EXPECT_EQ(p.halfmove_clock, before.halfmove_clock);
  make_null_move(p, old_square);
  EXPECT_EQ(p.hash, before.hash);
  EXPECT_EQ(p.side_to_move, white);
  EXPECT_EQ(p.enpassant_square, sq("f6"));
}

TEST_F(MakeMoveTest, ZobristKeysAreStableAndShaped) {
  const std::uint64_t first = zobrist::piece_keys[pawn][white][0];
  const std::uint64_t last = zobrist::pawn_keys[black][63];
  zobrist_init();
  EXPECT_EQ(zobrist::piece_keys[pawn][white][0], first);
  EXPECT_EQ(zobrist::pawn_keys[black][63], last);
  // The first draw of the generator seeded with 42 is the white pawn on a1.
  EXPECT_EQ(first, random_generator(42).next());
  for (color c : {white, black}) {
    EXPECT_EQ(zobrist::castle_keys[c][0], 0u);
    // The key of a pair is the XOR of its single keys, so one right can be taken out of a hash by
    // itself.
    EXPECT_EQ(zobrist::castle_keys[c][0x81], zobrist::castle_keys[c][0x01] ^ zobrist::castle_keys[c][0x80]);
    // A side has at most two rights, so a mask with three bits gets no key.
    EXPECT_EQ(zobrist::castle_keys[c][0x07], 0u);
    EXPECT_NE(zobrist::castle_keys[c][0x10], 0u);
  }
  for (square s = 0; s < 64; ++s) {
    // Only rank 3 (16 to 23) and rank 6 (40 to 47) have keys, so the value 0 for no en-passant
    // square adds nothing to the hash.
    const bool keyed = (s >= 16 && s < 24) || (s >= 40 && s < 48);
    EXPECT_EQ(zobrist::enpassant_keys[s] != 0, keyed) << s;
  }
}

// Long random legal games: after every move all incremental fields match a full recomputation.
TEST_F(MakeMoveTest, RandomGamesStayConsistent) {
  struct start {
    const char* fen;
    bool chess960;
  };
  const start starts[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
      {"bqnb1rkr/p2p1ppp/1p3n2/2p1p3/8/1NPN4/PPBPPPPP/BQ3RKR w HFhf c6 0 5", true},
      {"1rk1r3/pppppppp/8/8/8/8/PPPPPPPP/1RK1R3 w EBeb - 0 1", true},
      {"r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1", false},
  };
  std::mt19937 random(2024);
  int moves_made = 0;
  for (const start& s : starts) {
    for (int game = 0; game < 6; ++game) {
      position p = parse(s.fen, s.chess960);
      std::string history = s.fen;
      // The cap gives at most 5 * 6 * 250 = 7500 moves; no draw rule ends a game here.
      for (int ply = 0; ply < 250; ++ply) {
        const std::vector<move> moves = calculate_moves(p);
        if (moves.empty()) break;
        // Prefer castling and promotions now and then so that the rare paths are exercised.
        move m = moves[random() % moves.size()];
        for (move candidate : moves) {
          // Each rare move wins a coin toss in list order; with two of them, the random move above
          // stands one time in four.
          if ((is_castle(candidate) || is_promotion(candidate) || is_enpassant(candidate)) && random() % 2 == 0) {
            m = candidate;
            break;
          }
        }
        apply_move(p, m);
        ++moves_made;
        history += " " + std::to_string(m);
        expect_consistent(p, history);
        // A wrong field would be carried into the following plies, so stopping here leaves only
        // the first report.
        if (HasFailure()) return;
      }
    }
  }
  // Fails if the games end so early that little was checked.
  EXPECT_GT(moves_made, 3000);
}

}  // namespace
}  // namespace varnik
