#pragma once
// The legality rules of an en-passant capture, shared by the generators and the validity check.
#include "chess/attacks.h"
#include "chess/position.h"
#include "movegen/check_map.h"

namespace varnik {

// Whether our pawn on `from` may take en passant onto p.enpassant_square (which it attacks and
// which is not 0), given the check map of p: pins, checks, and the lines the two pawns open.
inline bool en_passant_allowed(const position& p, const check_map& check, square from) {
  const color us = static_cast<color>(p.side_to_move);
  const bitboard* enemy = p.bitboards[opposite(us)];
  const square target = p.enpassant_square;
  const square captured = make_square(file_of(target), rank_of(from));
  const square king_square = static_cast<square>(p.king_pos[us]);
  const std::uint8_t state = check.check_state();
  const std::uint8_t code = check[from];
  if (state == 0) {
    if (code && check[target] != code) return false;
  } else {
    // Capturing the pawn that gives check is allowed although its square is not on a line.
    if (code) return false;
    if (check[target] != state && state != (check_map::line_flag | captured)) return false;
  }
  const bitboard occupied = p.bitboards[white][all_pieces] | p.bitboards[black][all_pieces];
  // The captured pawn may have shielded a diagonal; the capturing pawn then stands on the target.
  const bitboard after = (occupied ^ square_bit(captured) ^ square_bit(from)) | square_bit(target);
  if (bishop_attacks(king_square, after) & (enemy[bishop] | enemy[queen])) return false;
  if (rank_of(king_square) == rank_of(from)) {
    // Both pawns leave the rank: look beyond the king towards them.
    const bitboard rank_mask = bitboard{0xff} << (8 * rank_of(from));
    const bitboard side = from > king_square ? ~((square_bit(king_square) << 1) - 1) : square_bit(king_square) - 1;
    const bitboard open = occupied & ~square_bit(from) & ~square_bit(captured);
    if (rook_attacks(king_square, open) & rank_mask & side & (enemy[rook] | enemy[queen])) return false;
  }
  return true;
}

}  // namespace varnik
