/*
 * Checks the move generators and the single-move validity test against fixed answers and aborts
 * the process on the first mismatch. Tables pair positions with complete move lists, a verdict on
 * one move, or leaf counts per depth. The leaf counts are shared out among worker threads through
 * one index under a mutex. A separate check plays every quiet move of a given position to see that
 * the generator of checking moves misses none.
 */
#include "movegen/movegen_self_tests.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "chess/attackers.h"
#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/notation.h"
#include "movegen/check_map.h"
#include "movegen/move_validity.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "shell/config.h"
#include "shell/self_test.h"

namespace varnik {

namespace {

// `expected` is compared as one string, so its moves must stand in the order move_list_text
// produces: castling, then pawn moves, then pieces by letter.
struct move_list_case {
  const char* fen;
  const char* expected;
};

// With the white king on h5, the black queen on a5 and pawns on d5 and e5, taking on d6 would
// clear two squares of the rank at once and expose the king, so e5xd6 is absent. The next row adds
// a white pawn on f5 that still blocks the queen, and e5xd6 appears.
constexpr move_list_case move_list_cases[] = {
    {"4R3/p1pp1p1p/b1n1rn2/1p2p1pP/1B1QPBr1/qPPb2PN/Pk1PNP2/R3K3 w Q g6",
     "c3-c4 f2-f3 h5-h6 h5xg6 Bb4-a5 Bb4-c5 Bb4-d6 Bb4-e7 Bb4-f8 Bb4xa3 Bf4-e3 Bf4xe5 Bf4xg5 Ke1-d1 Ke1-f1 "
     "Ne2-c1 Ne2-g1 Nh3-g1 Nh3xg5 Qd4-b6 Qd4-c4 Qd4-c5 Qd4-d5 Qd4-d6 Qd4-e3 Qd4xa7 Qd4xd3 Qd4xd7 Qd4xe5 "
     "Ra1-b1 Ra1-c1 Ra1-d1 Re8-a8 Re8-b8 Re8-c8 Re8-d8 Re8-e7 Re8-f8 Re8-g8 Re8-h8 Re8xe6"},
    {"r3k2r/8/2p5/1Q6/1q6/2P5/8/R3K2R w KqQk -",
     "O-O O-O-O c3xb4 Ke1-d1 Ke1-d2 Ke1-e2 Ke1-f1 Ke1-f2 Qb5-a4 Qb5-a5 Qb5-a6 Qb5-b6 Qb5-b7 Qb5-b8 Qb5-c4 "
     "Qb5-c5 Qb5-d3 Qb5-d5 Qb5-e2 Qb5-e5 Qb5-f1 Qb5-f5 Qb5-g5 Qb5-h5 Qb5xb4 Qb5xc6 Ra1-a2 Ra1-a3 Ra1-a4 "
     "Ra1-a5 Ra1-a6 Ra1-a7 Ra1-b1 Ra1-c1 Ra1-d1 Ra1xa8 Rh1-f1 Rh1-g1 Rh1-h2 Rh1-h3 Rh1-h4 Rh1-h5 Rh1-h6 "
     "Rh1-h7 Rh1xh8"},
    {"3k4/8/8/q2pP2K/8/8/8/8 w - d6", "e5-e6 Kh5-g4 Kh5-g5 Kh5-g6 Kh5-h4 Kh5-h6"},
    {"3k4/8/8/q2pPP1K/8/8/8/8 w - d6", "e5-e6 e5xd6 f5-f6 Kh5-g4 Kh5-g5 Kh5-g6 Kh5-h4 Kh5-h6"},
    {"3k4/8/8/K2pP2q/8/8/8/8 w - d6", "e5-e6 Ka5-a4 Ka5-a6 Ka5-b4 Ka5-b5 Ka5-b6"},
    {"3k4/8/8/K2pPP1q/8/8/8/8 w - d6", "e5-e6 e5xd6 f5-f6 Ka5-a4 Ka5-a6 Ka5-b4 Ka5-b5 Ka5-b6"},
    {"r1bqkb1r/ppp1ppPp/2n5/8/8/5N2/PpPP1PPP/R1BQKB1R w KQkq -",
     "a2-a3 a2-a4 c2-c3 c2-c4 d2-d3 d2-d4 g2-g3 g2-g4 g7-g8=B g7-g8=N g7-g8=Q g7-g8=R g7xf8=B g7xf8=N "
     "g7xf8=Q g7xf8=R g7xh8=B g7xh8=N g7xh8=Q g7xh8=R h2-h3 h2-h4 Bc1xb2 Bf1-a6 Bf1-b5 Bf1-c4 Bf1-d3 "
     "Bf1-e2 Ke1-e2 Nf3-d4 Nf3-e5 Nf3-g1 Nf3-g5 Nf3-h4 Qd1-e2 Ra1-b1 Rh1-g1"},
    {"8/5Rp1/6r1/4p2p/RPp1k2b/4B3/7P/5K2 b - b3 0 1",
     "c4-c3 Bh4-d8 Bh4-e1 Bh4-e7 Bh4-f2 Bh4-f6 Bh4-g3 Bh4-g5 Ke4-d3 Ke4-d5 Ke4xe3 Rg6-a6 Rg6-b6 Rg6-c6 "
     "Rg6-d6 Rg6-e6 Rg6-f6 Rg6-g1 Rg6-g2 Rg6-g3 Rg6-g4 Rg6-g5 Rg6-h6"},
    {"8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1", "c5-c6 Kb3-a2 Kb3-a3 Kb3-a4 Kb3-b2 Kb3-b4 Kb3-c2 Kb3-c3"},
};

// The sorted, space-free padded long forms joined by single spaces.
std::string move_list_text(const position& p) {
  std::vector<std::string> texts;
  for (const move m : calculate_moves(p)) texts.push_back(move_to_long(p, m, true));
  // Sorting comes before the padding is removed, because a leading space sorts ahead of letters.
  // On stripped text Bb4-a5 would precede c3-c4, capitals being lower in ASCII, and the expected
  // strings would no longer match.
  std::sort(texts.begin(), texts.end());
  std::string joined;
  for (std::string& text : texts) {
    std::erase(text, ' ');
    if (!joined.empty()) joined += ' ';
    joined += text;
  }
  return joined;
}

// For castling, `to` is the king's own destination on the c or g file, in Chess960 too. `type`
// tells castling from b1 to c1 apart from a king step between the same squares.
struct legality_case {
  const char* fen;
  square from;
  square to;
  move_flags type;
  bool expected;
};

constexpr square sq(char file, char rank) { return make_square(file - 'a', rank - '1'); }

// The white queen on c3 lets one position serve seven impossible moves: the queen jumping the
// bishop on c5, c2-c4 passing over her, c2-c3 and b2xc3 landing on her, and three pawn moves from
// a2.
constexpr const char* legality_fen_1 = "rnbqk2r/pppp1ppp/5n2/2b1p3/4P3/2Q5/PPPP1PPP/RNB1KBNR w KQkq - 0 1";

// The en-passant row is false because removing the pawn on d5 opens the diagonal from the bishop
// on f7 to the king on b3. In the last row the bishop on c5 attacks f8, which the king would
// cross.
constexpr legality_case standard_legality_cases[] = {
    {legality_fen_1, sq('c', '3'), sq('c', '6'), move_normal, false},
    {legality_fen_1, sq('c', '2'), sq('c', '4'), move_normal, false},
    {legality_fen_1, sq('c', '2'), sq('c', '3'), move_normal, false},
    {legality_fen_1, sq('b', '2'), sq('c', '3'), move_normal, false},
    {legality_fen_1, sq('a', '2'), sq('b', '2'), move_normal, false},
    {legality_fen_1, sq('a', '2'), sq('b', '5'), move_normal, false},
    {legality_fen_1, sq('a', '2'), sq('c', '3'), move_normal, false},
    {"8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1", sq('c', '5'), sq('d', '6'), move_enpassant, false},
    {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R b KQkq - 0 1", sq('e', '8'), sq('g', '8'), move_castle,
     true},
    {"r1bqk2r/pppp1ppp/2n1pn2/2B1P3/5P2/2N2N2/PPPP2PP/R2QKB1R b KQkq - 0 1", sq('e', '8'), sq('g', '8'), move_castle,
     false},
};

// The three rows with a lone rook on a1 and king on g1 differ only in the black king. From e2 it
// covers d1, e1 and f1 on the king's path, from b2 the target c1, and from b3 nothing on the first
// rank, so only the third is true.
constexpr legality_case chess960_legality_cases[] = {
    {"bqnb1rkr/p2p1ppp/1p3n2/2p1p3/8/1NPN4/PPBPPPPP/BQ3RKR w HFhf c6 0 5", sq('g', '1'), sq('c', '1'), move_castle,
     true},
    {"8/8/8/8/8/8/4k3/R5K1 w A - 0 1", sq('g', '1'), sq('c', '1'), move_castle, false},
    {"8/8/8/8/8/8/1k6/R5K1 w A - 0 1", sq('g', '1'), sq('c', '1'), move_castle, false},
    {"8/8/8/8/8/1k6/8/R5K1 w A - 0 1", sq('g', '1'), sq('c', '1'), move_castle, true},
    {"bb1rk1rq/pppppppp/3nn3/8/4P3/3N2N1/PPPP1PPP/BB1RK1RQ b DGdg -", sq('e', '8'), sq('g', '8'), move_castle, true},
    {"bb1rr1kq/pppppppp/4n3/4PN2/8/nP1N4/P1PP1PPP/BB1RK1RQ w DG -", sq('e', '1'), sq('g', '1'), move_castle, true},
    {"1k2r1bq/rppp1ppp/3nn3/4p3/4P2P/3N1P2/PPPP3P/RK1BRN1Q b AEe -", sq('b', '8'), sq('c', '8'), move_castle, false},
    {"rk1br1bq/ppppp2p/3nn1p1/5p2/8/3NPBN1/PPPP1PPP/RK2R1BQ w AEae -", sq('b', '1'), sq('c', '1'), move_castle, true},
};

// The FEN is read under conf.chess960 as it stands, so the caller sets the flag to suit the table
// first.
void check_legality_case(const config& conf, const legality_case& row) {
  const position p = parse_fen_or_abort(conf.chess960, row.fen);
  const move m = encode_move(row.from, row.to, row.type);
  const bool actual = is_valid_move(p, m, calculate_check_map(p));
  if (actual != row.expected) {
    std::cerr << "Validity mismatch!" << std::endl
              << "Fen: " << row.fen << std::endl
              << "Move: " << move_to_long(p, m, true) << std::endl
              << "Reference: " << (row.expected ? 1 : 0) << std::endl
              << "Actual: " << (actual ? 1 : 0) << std::endl;
    std::abort();
  }
}

}  // namespace

// The count at index i belongs to depth i + 1: the starting position has 20 leaves at depth 1 and
// 8902 at depth 3. The row for 8/5bk1/8/2Pp4/8/1K6/8/8 begins with 8, matching the eight moves
// listed for it in move_list_cases.
std::vector<perft_case> perft_suite() {
  return {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {20, 400, 8902, 197281, 4865609, 119060324}},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", {6, 264, 9467, 422333, 15833292, 706045033}},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624, 11030083, 178633661}},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", {48, 2039, 97862, 4085603, 193690690}},
      {"rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq -", {42, 1352, 53392}},
      {"8/5bk1/8/2Pp4/8/1K6/8/8 w - d6", {8, 104, 736, 9287, 62297, 824064}},
      {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3", {15, 126, 1928, 13931, 206379, 1440467}},
      {"5k2/8/8/8/8/8/8/4K2R w K -", {15, 66, 1198, 6399, 120330, 661072}},
      {"3k4/8/8/8/8/8/8/R3K3 w Q -", {16, 71, 1286, 7418, 141077, 803711}},
      {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq -", {26, 1141, 27826, 1274206}},
      {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq -", {44, 1494, 50509, 1720476}},
      {"2K2r2/4P3/8/8/8/8/8/3k4 w - -", {11, 133, 1442, 19174, 266199, 3821001}},
      {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - -", {29, 165, 5160, 31961, 1004658}},
      {"4k3/1P6/8/8/8/8/K7/8 w - -", {9, 40, 472, 2661, 38983, 217342}},
      {"8/P1k5/K7/8/8/8/8/8 w - -", {6, 27, 273, 1329, 18135, 92683}},
      {"K1k5/8/P7/8/8/8/8/8 w - -", {2, 6, 13, 63, 382, 2217}},
      {"8/k1P5/8/1K6/8/8/8/8 w - -", {10, 25, 268, 926, 10857, 43261, 567584}},
      {"8/8/2k5/5q2/5n2/8/5K2/8 b - -", {37, 183, 6559, 23527}},
      {"r3k2r/8/8/8/3pPp2/8/8/R3K1RR b KQkq e3", {29, 829, 20501, 624871, 15446339, 485647607}},
      {"8/7p/p5pb/4k3/P1pPn3/8/P5PP/1rB2RK1 b - d3", {5, 117, 3293, 67197, 1881089, 38633283}},
      {"8/3K4/2p5/p2b2r1/5k2/8/8/1q6 b - -", {50, 279, 13310, 54703, 2538084, 10809689, 493407574}},
      {"rnbqkb1r/ppppp1pp/7n/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", {31, 570, 17546, 351806, 11139762, 244063299}},
      {"8/p7/8/1P6/K1k3p1/6P1/7P/8 w - -", {5, 39, 237, 2002, 14062, 120995, 966152, 8103790}},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", {24, 496, 9483, 182838, 3605103, 71179139}},
      {"r3k2r/p6p/8/B7/1pp1p3/3b4/P6P/R3K2R w KQkq -", {17, 341, 6666, 150072, 3186478, 77054993}},
      {"8/5p2/8/2k3P1/p3K3/8/1P6/8 b - -", {9, 85, 795, 7658, 72120, 703851, 6627106, 64451405}},
      {"r3k2r/pb3p2/5npp/n2p4/1p1PPB2/6P1/P2N1PBP/R3K2R w KQkq -", {33, 946, 30962, 899715, 29179893}},
  };
}

namespace {

// Takes suite entries from the shared list until none is left.
class perft_thread : public thread {
 public:
  // Keeps references only, so the suite, the index and the mutex must outlive the thread;
  // test_perft joins before its locals go away.
  perft_thread(const std::vector<perft_case>& suite, std::size_t& next, mutex& lock)
      : suite_(suite), next_(next), lock_(lock) {}
  ~perft_thread() override = default;

  void run() override {
    const config conf;
    for (;;) {
      // The bound check and the increment share one lock, so no two workers take the same entry.
      scoped_lock guard(lock_);
      if (next_ >= suite_.size()) return;
      const perft_case entry = suite_[next_++];
      // The count runs unlocked; holding the guard through it would make the workers take turns.
      guard.unlock();
      perft_fen_test(conf, entry.fen, entry.expected);
    }
  }

 private:
  const std::vector<perft_case>& suite_;
  std::size_t& next_;
  mutex& lock_;
};

bool contains(const std::vector<move>& moves, move m) {
  return std::find(moves.begin(), moves.end(), m) != moves.end();
}

}  // namespace

void test_move_generation(const config& conf) {
  begin_test("move generation");
  for (const move_list_case& row : move_list_cases) {
    const position p = parse_fen_or_abort(conf.chess960, row.fen);
    const std::string actual = move_list_text(p);
    if (actual != row.expected) {
      std::cerr << "Move mismatch!" << std::endl
                << "Fen: " << row.fen << std::endl
                << "Reference: " << row.expected << std::endl
                << "Actual:    " << actual << std::endl;
      std::abort();
    }
  }
  test_passed();
}

// The standard rows run with conf.chess960 as passed in; the flag is then raised for the second
// table and left false, whatever it was before.
void test_move_legality(config& conf) {
  begin_test("move legality test");
  for (const legality_case& row : standard_legality_cases) check_legality_case(conf, row);
  conf.chess960 = true;
  for (const legality_case& row : chess960_legality_cases) check_legality_case(conf, row);
  conf.chess960 = false;
  test_passed();
}

void test_perft(const config& conf) {
  begin_test("perft");
  const std::vector<perft_case> suite = perft_suite();
  std::size_t next = 0;
  mutex lock;
  std::vector<std::shared_ptr<perft_thread>> threads;
  // A thread count of 0 still starts one worker; with none the test would pass without counting
  // anything.
  const unsigned count = conf.thread_count > 0 ? conf.thread_count : 1;
  for (unsigned i = 0; i < count; ++i) {
    threads.push_back(std::make_shared<perft_thread>(suite, next, lock));
    threads.back()->spawn();
  }
  // Workers beyond the number of entries find the index at the end and leave at once, so joining
  // them costs little.
  for (const auto& worker : threads) worker->join();
  test_passed();
}

// Checks that every quiet move giving check is in the only_checks list, and that the list holds
// nothing outside the full set of quiet moves. Listed moves that give no check are accepted, since
// the list may be a superset. A position already in check is skipped.
void check_quiet_check_generation(const position& p, std::string_view fen) {
  const check_map check = calculate_check_map(p);
  if (check.in_check()) return;
  const std::vector<move> quiets = calculate_moves_noncaptures<false>(p, check);
  std::vector<move> checks = calculate_moves_noncaptures<true>(p, check);
  for (const move m : quiets) {
    position after = p;
    apply_move(after, m);
    // After apply_move the opponent is to move, so this asks whether the move attacked the enemy
    // king.
    const bool gives_check = in_check(after, static_cast<color>(after.side_to_move));
    if (!contains(checks, m)) {
      if (gives_check) {
        std::cerr << "Checking move not generated by calculate_moves_noncaptures<true>" << std::endl
                  << "Fen: " << fen << std::endl
                  << "Move: " << move_to_long(p, m, true) << std::endl;
        std::abort();
      }
      continue;
    }
    // One entry is struck out per quiet move, so whatever remains after the loop is a duplicate or
    // not a quiet move, and aborts the test.
    checks.erase(std::find(checks.begin(), checks.end(), m));
  }
  if (!checks.empty()) std::abort();
}

}  // namespace varnik
