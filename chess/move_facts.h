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

// A capture or a pawn move: no position before it can occur again.
inline bool is_irreversible(const position& p, move m) {
  return is_capture(p, m) || kind_of(p.board[move_source(m)]) == pawn;
}

}  // namespace varnik
