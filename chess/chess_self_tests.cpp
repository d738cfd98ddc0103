/*
 * Tests bit counting, bit scanning, FEN rejection and incremental hashing against known answers.
 * The bit tests reduce a scan to a count and a weighted sum and compare both with fixed numbers.
 * The FEN and hash tests go through parse_fen and apply_move, so they also depend on the position
 * code. Mismatches go to fail_test with the values that differ.
 */
#include "chess/chess_self_tests.h"

#include <cstdint>
#include <string>

#include "chess/bitboard.h"
#include "chess/fen.h"
#include "chess/make_move.h"
#include "shell/config.h"
#include "shell/self_test.h"

namespace varnik {

namespace {

std::string number(std::uint64_t value) { return std::to_string(value); }

struct walk_result {
  std::uint64_t count = 0;
  std::uint64_t weighted_sum = 0;  // sum of k * square for the k-th square visited
};

// The count rises before it is used, so the first square has weight 1. Weighting by visiting order
// makes the sum depend on the order of the squares, which a plain sum would miss.
walk_result forward_walk(bitboard set) {
  walk_result result;
  for (; set != 0; set = remove_lowest(set)) result.weighted_sum += ++result.count * bitscan(set);
  return result;
}

walk_result backward_walk(bitboard set) {
  walk_result result;
  while (set != 0) {
    const square sq = bitscan_reverse(set);
    result.weighted_sum += ++result.count * sq;
    set &= ~square_bit(sq);
  }
  return result;
}

void check_walk(std::string_view label, bitboard set, walk_result got, std::uint64_t count, std::uint64_t sum) {
  if (got.count == count && got.weighted_sum == sum) return;
  fail_test(std::string(label) + number(set) + ", got " + number(got.count) + ", " + number(got.weighted_sum) +
            ", expected " + number(count) + ", " + number(sum));
}

void check_popcount(bitboard value, unsigned expected) {
  const unsigned got = popcount(value);
  if (got != expected)
    fail_test("Popcount failed on " + number(value) + ", got " + number(got) + ", expected " + number(expected));
}

struct hashing_case {
  const char* fen;
  const char* move_text;
  move m;  // the move the text names
};

// En passant, a double push no pawn can answer en passant, and castling on both wings.
constexpr hashing_case hashing_cases[] = {
    {"rnbqk2r/1p3pp1/3bpn2/p2pN2p/P1Pp4/4P3/1P1BBPPP/RN1Q1RK1 b kq c3", "dxc3", encode_move(27, 18, move_enpassant)},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e4", encode_move(12, 28)},
    {"rn1qkbnr/pppb2pp/5p2/1B1pp3/4P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq e6 0 5", "O-O", encode_move(4, 6, move_castle)},
    {"r3kbnr/pp1n2pp/1qp2p2/3pp2b/4P3/PPN2N1P/2PPBPP1/R1BQR1K1 b kq - 2 10", "O-O-O", encode_move(60, 58, move_castle)},
};

}  // namespace

void self_test_popcount() {
  begin_test("popcount");
  for (unsigned i = 0; i < 64; ++i) {
    check_popcount(square_bit(i), 1);
    // Subtracting one leaves the i bits below square i: i = 0 tests the empty set and i = 63 a set
    // of 63 bits.
    check_popcount(square_bit(i) - 1, i);
  }
  test_passed();
}

void self_test_bitscan() {
  begin_test("bitscan");
  constexpr bitboard even_squares = 0x5555555555555555ULL;
  // The k-th square going up is 2(k - 1), and k * 2(k - 1) summed over k = 1..32 is 21824. Going
  // down it is 64 - 2k, which gives 10912.
  check_walk("Bitscan failed on ", even_squares, forward_walk(even_squares), 32, 21824);
  check_walk("Reverse bitscan failed on ", even_squares, backward_walk(even_squares), 32, 10912);
  test_passed();
}

void self_test_fen_validation(const config& conf) {
  begin_test("fen validation");
  for (const std::string& line : read_test_lines(conf, "test/bad_fen.txt")) {
    position p;
    if (parse_fen(conf.chess960, line, p)) fail_test("Fen of invalid position was not rejected.\nFen: " + line);
  }
  test_passed();
}

void self_test_zobrist_hashing(const config& conf) {
  begin_test("zobrist hashing");
  // The third row also starts with an en-passant square, so castling has to take that key out of
  // the hash as well.
  for (const hashing_case& row : hashing_cases) {
    position p = parse_fen_or_abort(conf.chess960, row.fen);
    apply_move(p, row.m);
    // Saved first, because after update_derived p.hash holds the full recomputation.
    const std::uint64_t incremental = p.hash;
    update_derived(p);
    if (p.hash != incremental) {
      fail_test(std::string("Hash mismatch: \nFen: ") + row.fen + "\nMove: " + row.move_text +
                "\nFull: " + number(p.hash) + "\nIncremental: " + number(incremental));
    }
  }
  test_passed();
}

}  // namespace varnik
