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
  // A slider lookup only where a slider stands on one of the target's lines at all.
  const bitboard rook_sliders = (enemy[rook] | enemy[queen]) & kept;
  if ((rook_lines[target] & rook_sliders) && (rook_attacks(target, occupied) & rook_sliders)) return true;
  const bitboard bishop_sliders = (enemy[bishop] | enemy[queen]) & kept;
  return (bishop_lines[target] & bishop_sliders) && (bishop_attacks(target, occupied) & bishop_sliders);
}

inline bool in_check(const position& p, color c) {
  const square king_square = static_cast<square>(p.king_pos[c]);
  return is_attacked(p, c, king_square, king_square);
}

}  // namespace varnik
