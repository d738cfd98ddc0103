/*
 * Sets up the starting position and rebuilds all that a position stores about its piece sets:
 * occupancy, square board, material, evaluation and hashes. The kind sets are the source and
 * update_derived is the one way from them to the rest. The piece-square and Zobrist tables must be
 * filled before a position is built, since its evaluation and keys are read from them.
 */
#include "chess/position.h"

#include "chess/attacks.h"
#include "chess/piece_values.h"
#include "chess/pst.h"
#include "chess/zobrist.h"

namespace varnik {

position::position() : material{}, base_eval{} { init_board(*this); }

void init_board(position& p) {
  // Bits 0 and 7: the rooks on files a and h.
  p.castle[white] = p.castle[black] = 0x81;
  p.enpassant_square = 0;
  p.side_to_move = white;
  p.halfmove_clock = 0;
  constexpr bitboard white_sets[7] = {0, 0x000000000000ff00ULL, 0x42, 0x24, 0x81, 0x08, 0x10};
  // Runs over all eight slots, so the two derived ones, 0 and 7, start out empty as well.
  for (int kind = 0; kind < 8; ++kind) {
    const bitboard set = kind >= pawn && kind <= king ? white_sets[kind] : 0;
    p.bitboards[white][kind] = set;
    // Black's pieces mirror white's: pawns from rank 2 to rank 7, pieces from rank 1 to rank 8.
    p.bitboards[black][kind] = kind == pawn ? set << 40 : set << 56;
  }
  update_derived(p);
}

namespace {

void derive_sets(position& p) {
  for (color c : {white, black}) {
    bitboard all = 0;
    for (int kind = pawn; kind <= king; ++kind) all |= p.bitboards[c][kind];
    p.bitboards[c][all_pieces] = all;
    p.bitboards[c][pawn_control] = pawn_attack_set(c, p.bitboards[c][pawn]);
    const bitboard kings = p.bitboards[c][king];
    // Without a king the position fails verify_position; the value is never read.
    p.king_pos[c] = kings != 0 ? static_cast<std::int32_t>(bitscan(kings)) : 0;
  }
}

void derive_board(position& p) {
  // Empty squares are not visited below, so old bytes have to be cleared first.
  for (auto& byte : p.board) byte = 0;
  for (color c : {white, black}) {
    for (int kind = pawn; kind <= king; ++kind) {
      for (bitboard set = p.bitboards[c][kind]; set != 0; set = remove_lowest(set))
        p.board[bitscan(set)] = board_byte(c, static_cast<piece_type>(kind));
    }
  }
}

score material_of(const position& p, color c) {
  score total;
  // Pawns and kings stay out. At the start a side has 2*320 + 2*356 + 2*572 + 1228 = 3724 in the
  // midgame half.
  for (int kind = knight; kind <= queen; ++kind)
    total += piece_values[kind] * static_cast<int>(popcount(p.bitboards[c][kind]));
  return total;
}

score pst_sum(const position& p, color c) {
  score total;
  for (int kind = pawn; kind <= king; ++kind) {
    for (bitboard set = p.bitboards[c][kind]; set != 0; set = remove_lowest(set)) total += pst[c][kind][bitscan(set)];
  }
  return total;
}

score base_eval_of(const position& p) {
  const int pawn_difference =
      static_cast<int>(popcount(p.bitboards[white][pawn])) - static_cast<int>(popcount(p.bitboards[black][pawn]));
  // Reads the stored material, which must be up to date. Pawns are added here because material
  // leaves them out: one extra white pawn adds 77 and 80.
  return p.material[white] - p.material[black] + piece_values[pawn] * pawn_difference + pst_sum(p, white) -
         pst_sum(p, black);
}

// Uses keys of its own, apart from those of the full hash; without pawns the result is 0.
std::uint64_t pawn_hash_of(const position& p) {
  std::uint64_t key = 0;
  for (color c : {white, black}) {
    for (bitboard set = p.bitboards[c][pawn]; set != 0; set = remove_lowest(set))
      key ^= zobrist::pawn_keys[c][bitscan(set)];
  }
  return key;
}

// Each count has four bits, so it must not pass 15 or it would carry into its neighbour. Eight
// white pawns add 8, two white knights 2 << 4 = 32.
std::uint64_t piece_sum_of(const position& p) {
  std::uint64_t sum = 0;
  for (color c : {white, black}) {
    for (int kind = pawn; kind <= queen; ++kind)
      sum += std::uint64_t{popcount(p.bitboards[c][kind])} << piece_sum_shift(c, static_cast<piece_type>(kind));
  }
  return sum;
}

}  // namespace

void update_derived(position& p) {
  // The occupancy and board come from the kind sets alone; both material fields must precede
  // base_eval, which reads them.
  derive_sets(p);
  derive_board(p);
  p.material[white] = material_of(p, white);
  p.material[black] = material_of(p, black);
  p.base_eval = base_eval_of(p);
  p.pawn_hash = pawn_hash_of(p);
  p.piece_sum = piece_sum_of(p);
  p.hash = compute_hash(p);
}

std::uint64_t compute_hash(const position& p) {
  std::uint64_t key = 0;
  for (color c : {white, black}) {
    for (int kind = pawn; kind <= king; ++kind) {
      for (bitboard set = p.bitboards[c][kind]; set != 0; set = remove_lowest(set))
        key ^= zobrist::piece_keys[kind][c][bitscan(set)];
    }
    key ^= zobrist::castle_keys[c][p.castle[c]];
  }
  // Square 0 means no en passant and its key is 0, so it leaves the hash unchanged.
  key ^= zobrist::enpassant_keys[p.enpassant_square & 63];
  // The side to move has no key: the same board with the other side to move hashes to the
  // complement.
  return p.side_to_move == black ? ~key : key;
}

}  // namespace varnik
