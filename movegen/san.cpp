/*
 * Builds the text of a move in two steps: the legal moves of like pieces to the same square settle
 * how the mover is told apart, then the move is played on a copy of the position to find the check
 * or mate suffix.
 */
#include "movegen/san.h"

#include "chess/bitboard.h"
#include "chess/make_move.h"
#include "chess/notation.h"
#include "movegen/check_map.h"
#include "movegen/movegen.h"

namespace varnik {

namespace {

// The squares of the other pieces of the mover's kind that can legally move to its target.
bitboard rivals_of(const position& p, move m) {
  const square from = move_source(m);
  const piece_type kind = kind_of(p.board[from]);
  // A side has one king, and SAN names a capturing pawn by its file, so neither needs rivals.
  if (is_castle(m) || kind == pawn || kind == king) return 0;
  move_info moves[move_list_capacity];
  move_info* end = moves;
  calculate_moves_by_piece(p, calculate_check_map(p), end, kind);
  bitboard rivals = 0;
  for (const move_info* i = moves; i != end; ++i)
    if (move_target(i->m) == move_target(m) && move_source(i->m) != from) rivals |= square_bit(move_source(i->m));
  return rivals;
}

}  // namespace

std::string move_to_san(const position& p, move m) {
  if (m == no_move) return {};
  std::string text = san_without_check(p, m, rivals_of(p, m));
  position after = p;
  apply_move(after, m);
  const check_map checks = calculate_check_map(after);
  // The opponent is to move in the copy, so check without a legal reply is mate.
  if (checks.in_check()) text += count_legal_moves(after, checks) == 0 ? '#' : '+';
  return text;
}

}  // namespace varnik
