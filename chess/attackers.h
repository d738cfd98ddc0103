#pragma once
// Whether a side attacks a square of a position: what castling, king moves, the legality of a
// stray move and the check of a position read from text all ask.
#include "chess/attacks.h"
#include "chess/bitboard.h"
#include "chess/position.h"

namespace varnik {

// True if a piece of the opponent of `us` attacks `target`, with square `ignored` treated as empty.
// The enemy king is not considered.
inline bool is_attacked(const position& p, color us, square target, square ignored) {
  const bitboard* enemy = p.bitboards[opposite(us)];
  const bitboard kept = ~square_bit(ignored);
  if ((knight_attacks[target] & enemy[knight] & kept) || (pawn_attacks[us][target] & enemy[pawn] & kept)) return true;
  const bitboard occupied = (p.bitboards[white][all_pieces] | p.bitboards[black][all_pieces]) & kept;
  return ((rook_attacks(target, occupied) & (enemy[rook] | enemy[queen])) |
          (bishop_attacks(target, occupied) & (enemy[bishop] | enemy[queen]))) &
         kept;
}

inline bool in_check(const position& p, color c) {
  const square king_square = static_cast<square>(p.king_pos[c]);
  return is_attacked(p, c, king_square, king_square);
}

}  // namespace varnik
