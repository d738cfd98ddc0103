#include "movegen/movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "chess/attackers.h"
#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/notation.h"
#include "chess/piece_values.h"
#include "movegen/movegen_self_tests.h"
#include "shell/config.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

constexpr square sq(const char* name) { return make_square(name[0] - 'a', name[1] - '1'); }

std::vector<std::string> test_position_lines() {
  std::vector<std::string> lines;
  std::ifstream file("test/testpositions.txt");
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Every suite position and every line of test/testpositions.txt.
std::vector<std::string> many_positions() {
  std::vector<std::string> fens = test_position_lines();
  for (const perft_case& entry : perft_suite()) fens.emplace_back(entry.fen);
  return fens;
}

class MoveGeneration : public testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::init_chess_tables(); }

  position load(const char* fen) { return parse_fen_or_abort(conf.chess960, fen); }

  // Unpadded long forms in generation order.
  std::vector<std::string> long_forms(const position& p, const std::vector<move>& moves) {
    std::vector<std::string> texts;
    for (const move m : moves) texts.push_back(move_to_long(p, m, false));
    return texts;
  }
  std::vector<std::string> all_moves(const char* fen) {
    const position p = load(fen);
    return long_forms(p, calculate_moves(p));
  }
  std::vector<std::string> quiet_checks(const char* fen) {
    const position p = load(fen);
    return long_forms(p, calculate_moves_noncaptures<true>(p, calculate_check_map(p)));
  }
  static bool has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  static std::vector<move> list_of(const position& p,
                                   void (*generator)(const position&, const check_map&, move_info*&)) {
    move_info list[move_list_capacity];
    move_info* end = list;
    generator(p, calculate_check_map(p), end);
    std::vector<move> moves;
    for (const move_info* it = list; it != end; ++it) moves.push_back(it->m);
    return moves;
  }

  config conf;
};

TEST_F(MoveGeneration, StartPositionOrder) {
  const std::vector<std::string> expected = {"a2-a4", "b2-b4", "c2-c4",  "d2-d4",  "e2-e4",  "f2-f4", "g2-g4",
                                             "h2-h4", "a2-a3", "b2-b3",  "c2-c3",  "d2-d3",  "e2-e3", "f2-f3",
                                             "g2-g3", "h2-h3", "Nb1-a3", "Nb1-c3", "Ng1-f3", "Ng1-h3"};
  EXPECT_EQ(all_moves("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), expected);
}

TEST_F(MoveGeneration, OrderOfKindsPromotionsAndCastling) {
  // Pawns (pushes, then captures; promotions as Q, R, B, N), queens, rooks, bishops, knights, castling, king steps.
  const std::vector<std::string> moves = all_moves("r2k3r/1P6/8/8/8/7Q/8/RNB1K2R w KQ - 0 1");
  ASSERT_GE(moves.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(moves.begin(), moves.begin() + 8),
            (std::vector<std::string>{"b7-b8=Q", "b7-b8=R", "b7-b8=B", "b7-b8=N", "b7xa8=Q", "b7xa8=R", "b7xa8=B",
                                      "b7xa8=N"}));
  std::string kinds;
  for (const std::string& text : moves) {
    const char kind = text[0] == 'O' ? 'O' : (text[0] >= 'a' && text[0] <= 'h') ? 'P' : text[0];
    if (kinds.empty() || kinds.back() != kind) kinds += kind;
  }
  EXPECT_EQ(kinds, "PQRBNOK");
  EXPECT_EQ(std::vector<std::string>(moves.end() - 5, moves.end()),
            (std::vector<std::string>{"Ke1-d1", "Ke1-f1", "Ke1-d2", "Ke1-e2", "Ke1-f2"}));
}

TEST_F(MoveGeneration, SelfTestTable) {
  // The built-in table; a difference aborts the program.
  testing::internal::CaptureStdout();
  test_move_generation(conf);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Checking move generation... pass\n");
}

TEST_F(MoveGeneration, DoubleCheckOnlyKingSteps) {
  const position p = load("4r1k1/8/8/8/8/3n4/8/R3K2R w KQ - 0 1");
  const std::vector<std::string> moves = long_forms(p, calculate_moves(p));
  EXPECT_EQ(moves, (std::vector<std::string>{"Ke1-d1", "Ke1-f1", "Ke1-d2"}));
  EXPECT_TRUE(calculate_moves_noncaptures<false>(p, calculate_check_map(p)).size() == 3);
}

TEST_F(MoveGeneration, PinnedPieces) {
  std::vector<std::string> moves = all_moves("4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1");
  std::vector<std::string> rook_moves;
  std::copy_if(moves.begin(), moves.end(), std::back_inserter(rook_moves),
               [](const std::string& t) { return t[0] == 'R'; });
  EXPECT_EQ(rook_moves, (std::vector<std::string>{"Re2-e3", "Re2-e4", "Re2-e5", "Re2-e6", "Re2xe7"}));

  moves = all_moves("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  EXPECT_TRUE(std::none_of(moves.begin(), moves.end(), [](const std::string& t) { return t[0] == 'N'; }));

  // A pinned pawn may capture its pinner along the diagonal, and nothing else.
  moves = all_moves("4k3/8/8/8/1b6/2P5/8/4K3 w - - 0 1");
  EXPECT_TRUE(has(moves, "c3xb4"));
  EXPECT_FALSE(has(moves, "c3-c4"));
}

TEST_F(MoveGeneration, CheckMustBeAnswered) {
  // Check by a rook: block, capture or step aside; the pinned bishop may not help.
  const std::vector<std::string> moves = all_moves("4k3/4r3/8/8/8/8/2B5/R3K3 w Q - 0 1");
  EXPECT_FALSE(has(moves, "O-O-O"));
  for (const std::string& text : moves) {
    if (text[0] == 'K') continue;
    const std::string target = text.substr(text.size() - 2);
    EXPECT_TRUE(target == "e2" || target == "e3" || target == "e4" || target == "e5" || target == "e6" ||
                target == "e7")
        << text;
  }
  EXPECT_TRUE(has(moves, "Bc2-e4"));
}

TEST_F(MoveGeneration, EnPassantRules) {
  // The rank pin: both pawns leave the rank between king and queen.
  EXPECT_FALSE(has(all_moves("3k4/8/8/K2pP2q/8/8/8/8 w - d6 0 1"), "e5xd6"));
  EXPECT_TRUE(has(all_moves("3k4/8/8/K2pPP1q/8/8/8/8 w - d6 0 1"), "e5xd6"));
  // The diagonal the captured pawn shielded.
  EXPECT_FALSE(has(all_moves("8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1"), "c5xd6"));
  // Capturing the pawn that gives check although the target is not on a line to the king.
  EXPECT_TRUE(has(all_moves("8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1"), "e4xd3"));
  // Blocking a diagonal check by taking en passant onto the line.
  EXPECT_TRUE(has(all_moves("5b2/8/8/3pP3/8/K7/8/7k w - d6 0 1"), "e5xd6"));
  // A pawn pinned along the file cannot take.
  EXPECT_FALSE(has(all_moves("4r2k/8/8/3pP3/8/8/8/4K3 w - d6 0 1"), "e5xd6"));
}

TEST_F(MoveGeneration, CastlingRefusals) {
  // The enemy king next to the destination.
  EXPECT_FALSE(has(all_moves("8/8/8/8/8/8/6k1/4K2R w K - 0 1"), "O-O"));
  // A crossed square attacked.
  EXPECT_FALSE(has(all_moves("4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1"), "O-O"));
  EXPECT_TRUE(has(all_moves("4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1"), "O-O-O"));
  // The destination attacked.
  EXPECT_FALSE(has(all_moves("4k3/8/8/8/8/8/6r1/R3K2R w KQ - 0 1"), "O-O"));
  // b1 is not crossed by the king: queen-side castling stays legal when only it is attacked.
  EXPECT_TRUE(has(all_moves("4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1"), "O-O-O"));
  // A piece between the rook and its destination.
  const std::vector<std::string> blocked = all_moves("r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1");
  EXPECT_FALSE(has(blocked, "O-O-O"));
  EXPECT_TRUE(has(blocked, "O-O"));
  // Never out of check.
  EXPECT_FALSE(has(all_moves("4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1"), "O-O"));
}

TEST_F(MoveGeneration, Chess960Castling) {
  conf.chess960 = true;
  {
    const position p = load("1r4k1/8/8/8/8/8/8/R5KR w AH - 0 1");
    const std::vector<move> moves = calculate_moves(p);
    EXPECT_NE(std::find(moves.begin(), moves.end(), encode_move(sq("g1"), sq("g1"), move_castle)), moves.end());
    EXPECT_NE(std::find(moves.begin(), moves.end(), encode_move(sq("g1"), sq("c1"), move_castle)), moves.end());
  }
  {
    const position p = load("4k3/8/8/8/8/8/8/RK5R w AH - 0 1");
    const std::vector<move> moves = calculate_moves(p);
    EXPECT_NE(std::find(moves.begin(), moves.end(), encode_move(sq("b1"), sq("c1"), move_castle)), moves.end());
    position after = p;
    apply_move(after, encode_move(sq("b1"), sq("c1"), move_castle));
    EXPECT_EQ(after.board[sq("c1")], board_byte(white, king));
    EXPECT_EQ(after.board[sq("d1")], board_byte(white, rook));
  }
  {
    // The king would stand on c1 in check once the rook has left b1.
    const position p = load("4k3/8/8/8/8/8/8/rR1K4 w B - 0 1");
    const std::vector<move> moves = calculate_moves(p);
    EXPECT_EQ(std::count_if(moves.begin(), moves.end(), [](move m) { return move_type(m) == move_castle; }), 0);
  }
  {
    // Crossing d1 is attacked once the castling rook no longer shields it.
    const position p = load("4k3/8/8/8/8/8/8/rR2K3 w B - 0 1");
    const std::vector<move> moves = calculate_moves(p);
    EXPECT_EQ(std::count_if(moves.begin(), moves.end(), [](move m) { return move_type(m) == move_castle; }), 0);
  }
}

TEST_F(MoveGeneration, QuietChecks) {
  // Every promotion push, checking or not.
  std::vector<std::string> checks = quiet_checks("8/4P3/8/8/8/k7/8/K7 w - - 0 1");
  for (const char* text : {"e7-e8=Q", "e7-e8=R", "e7-e8=B", "e7-e8=N"}) EXPECT_TRUE(has(checks, text)) << text;
  // All quiet moves of a piece that shields the rook's line to the king.
  checks = quiet_checks("4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1");
  for (const char* text : {"Ne4-c3", "Ne4-d2", "Ne4-f2", "Ne4-g3", "Ne4-g5", "Ne4-f6", "Ne4-d6", "Ne4-c5"})
    EXPECT_TRUE(has(checks, text)) << text;
  // Direct checks only for a piece that shields nothing.
  checks = quiet_checks("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");
  EXPECT_TRUE(checks.empty());
  EXPECT_EQ(quiet_checks("4k3/8/8/8/8/8/8/R3K3 w - - 0 1"), std::vector<std::string>{"Ra1-a8"});
  // Castling that checks along the back rank with the enemy king on it.
  EXPECT_TRUE(has(quiet_checks("8/8/8/8/8/8/8/2k1K2R w K - 0 1"), "O-O"));
  EXPECT_TRUE(has(quiet_checks("5k2/8/8/8/8/8/8/4K2R w K - 0 1"), "O-O"));
  EXPECT_FALSE(has(quiet_checks("6k1/8/8/8/8/8/8/4K2R w K - 0 1"), "O-O"));
}

TEST_F(MoveGeneration, CaptureKeys) {
  const position p = load("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  move_info list[move_list_capacity];
  move_info* end = list;
  calculate_moves_captures(p, calculate_check_map(p), end);
  ASSERT_EQ(end - list, 1);
  EXPECT_EQ(list[0].m, encode_move(sq("e4"), sq("d5")));
  EXPECT_EQ(list[0].sort, 32 * piece_values[queen].mg - piece_values[pawn].mg);

  // En passant is a pawn taking a pawn; a capture-promotion is keyed as a pawn capture.
  const position q = load("r3k3/1P6/8/3pP3/8/8/8/4K3 w - d6 0 1");
  end = list;
  calculate_moves_captures(q, calculate_check_map(q), end);
  ASSERT_EQ(end - list, 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list[i].sort, 32 * piece_values[rook].mg - piece_values[pawn].mg);
  EXPECT_EQ(list[4].m, encode_move(sq("e5"), sq("d6"), move_enpassant));
  EXPECT_EQ(list[4].sort, 31 * piece_values[pawn].mg);
}

TEST_F(MoveGeneration, MostMovesFitTheList) {
  const position p = load("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
  EXPECT_EQ(calculate_moves(p).size(), 218u);
  EXPECT_GE(move_list_capacity, 218);
}

TEST_F(MoveGeneration, AttackTests) {
  const position p = load("4k3/8/8/8/1b6/8/3P4/R3K2R w KQ - 0 1");
  EXPECT_FALSE(is_attacked(p, white, sq("e1"), sq("e1")));
  EXPECT_TRUE(is_attacked(p, white, sq("e1"), sq("d2")));  // the pawn no longer shields
  EXPECT_TRUE(is_attacked(p, white, sq("c3"), sq("c3")));
  EXPECT_FALSE(is_attacked(p, black, sq("e2"), sq("e2")));  // the white king is not an attacker
  EXPECT_FALSE(in_check(p, white));
  EXPECT_TRUE(in_check(load("4k3/8/8/8/1b6/8/8/R3K2R w KQ - 0 1"), white));
}

// The generators' lists, over many positions, fit together: captures and quiet moves make up all
// moves, quiet checks are quiet moves, the per-kind lists concatenate to the full list, and the
// count of legal moves is its length.
TEST_F(MoveGeneration, GeneratorsAgreeOverManyPositions) {
  const std::vector<std::string> fens = many_positions();
  ASSERT_GT(fens.size(), 100u);
  for (const std::string& fen : fens) {
    SCOPED_TRACE(fen);
    const position p = load(fen.c_str());
    const check_map check = calculate_check_map(p);
    const std::vector<move> all = calculate_moves(p, check);
    EXPECT_EQ(count_legal_moves(p, check), all.size());
    const std::vector<move> captures = list_of(p, calculate_moves_captures);
    const std::vector<move> quiets = calculate_moves_noncaptures<false>(p, check);
    const std::vector<move> checks = calculate_moves_noncaptures<true>(p, check);
    std::multiset<move> split(captures.begin(), captures.end());
    split.insert(quiets.begin(), quiets.end());
    EXPECT_EQ(split, std::multiset<move>(all.begin(), all.end()));
    for (const move m : captures) {
      EXPECT_TRUE(move_type(m) == move_enpassant || p.board[move_target(m)] != 0) << move_to_long(p, m, false);
    }
    const std::set<move> quiet_set(quiets.begin(), quiets.end());
    for (const move m : checks) EXPECT_TRUE(quiet_set.count(m)) << move_to_long(p, m, false);

    std::vector<move> by_kind;
    for (const int kind : {pawn, queen, rook, bishop, knight, king}) {
      move_info list[move_list_capacity];
      move_info* end = list;
      calculate_moves_by_piece(p, check, end, kind);
      for (const move_info* it = list; it != end; ++it) {
        EXPECT_EQ(kind_of(p.board[move_source(it->m)]), kind);
        by_kind.push_back(it->m);
      }
    }
    EXPECT_EQ(by_kind, all);
    move_info list[move_list_capacity];
    move_info* end = list;
    calculate_moves_by_piece(p, check, end, 7);
    EXPECT_EQ(end - list, static_cast<std::ptrdiff_t>(all.size()));

    // No generated move leaves the mover in check, and quiet checks include every checking quiet move.
    for (const move m : all) {
      position after = p;
      apply_move(after, m);
      EXPECT_FALSE(in_check(after, static_cast<color>(p.side_to_move))) << move_to_long(p, m, false);
      if (!check.in_check() && quiet_set.count(m) && in_check(after, static_cast<color>(after.side_to_move))) {
        EXPECT_NE(std::find(checks.begin(), checks.end(), m), checks.end()) << move_to_long(p, m, false);
      }
    }
  }
}

TEST_F(MoveGeneration, CheckMapMarksLines) {
  const position p = load("4k3/4r3/8/8/1b6/8/3N4/4K3 w - - 0 1");
  const check_map check = calculate_check_map(p);
  EXPECT_TRUE(check.in_check());
  EXPECT_EQ(unsigned{check.check_state()}, 0x80 | sq("e7"));
  EXPECT_EQ(unsigned{check[sq("e4")]}, 0x80 | sq("e7"));
  EXPECT_EQ(unsigned{check[sq("b4")]}, 0x80 | sq("b4"));  // the pin line of the knight
  EXPECT_EQ(unsigned{check[sq("d2")]}, 0x80 | sq("b4"));
  EXPECT_EQ(unsigned{check[sq("a1")]}, 0u);
  const check_map twice = calculate_check_map(load("4k3/4r3/8/8/1b6/8/8/4K3 w - - 0 1"));
  EXPECT_TRUE(twice.in_double_check());
  EXPECT_EQ(unsigned{twice.check_state()}, 0xC0u);
}

}  // namespace
}  // namespace varnik
