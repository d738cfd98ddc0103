#pragma once
// What a move does on the board it is made from: whether it captures, and what, and whether a
// position before it can ever come back.
#include "chess/bitboard.h"
#include "chess/move.h"
#include "chess/position.h"

namespace varnik {

// A castling move captures nothing, even when a Chess960 king lands on its own rook's square;
// en passant captures a pawn.
inline piece_type captured_kind(const position& p, move m) {
  if (is_castle(m)) return no_piece;
  if (is_enpassant(m)) return pawn;
  return kind_of(p.board[move_target(m)]);
}

inline bool is_capture(const position& p, move m) { return captured_kind(p, m) != no_piece; }

// The squares of the rook a castling move of colour us (king to `king_to`) takes along: from its
// home square, which castle[us] holds, to beside the king.
inline square castling_rook_from(const position& p, color us, square king_to) {
  const bool king_side = file_of(king_to) == 6;
  return back_rank_base(us) + (king_side ? bitscan_reverse(p.castle[us]) : bitscan(p.castle[us]));
}
constexpr square castling_rook_to(color us, square king_to) {
  return back_rank_base(us) + (file_of(king_to) == 6 ? 5 : 3);
}

// A capture or a pawn move: no position before it can occur again.
inline bool is_irreversible(const position& p, move m) {
  return is_capture(p, m) || kind_of(p.board[move_source(m)]) == pawn;
}

}  // namespace varnik
