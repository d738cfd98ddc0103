/*
 * Decides whether one encoded move is legal by testing it directly against the board, the attack
 * tables and the check map, without generating a list. is_valid_move sends king moves and en
 * passant to their own tests first; other moves must pass the pin and check codes and then the
 * movement rule of their piece. The check map has to belong to the same position, since pins and
 * checks are read from it alone.
 */
#include "movegen/move_validity.h"

#include "chess/attackers.h"
#include "chess/attacks.h"
#include "movegen/en_passant.h"
#include "movegen/movegen.h"

namespace varnik {

namespace {

bool valid_castle(const position& p, square from, square to, const check_map& check) {
  const color us = static_cast<color>(p.side_to_move);
  if (check.in_check()) return false;
  const square base = back_rank_base(us);
  if (rank_of(from) != rank_of(base)) return false;
  const bool king_side = to == base + 6;
  if (!king_side && to != base + 2) return false;
  const unsigned rights = p.castle[us];
  if (rights == 0) return false;
  // Each right is one bit per rook file. With a and h, 0x81, the highest bit gives h for the king
  // side and the lowest gives a for the queen side. If only h is left, the queen side finds h as
  // well, and the next line refuses it.
  const square rook_square = base + (king_side ? bitscan_reverse(rights) : bitscan(rights));
  if (king_side ? rook_square <= from : rook_square >= from) return false;
  const square rook_target = base + (king_side ? 5 : 3);
  // King and rook are lifted off first, because in Chess960 either may stand on the other's path
  // or target.
  const bitboard occupied =
      (p.bitboards[white][all_pieces] | p.bitboards[black][all_pieces]) & ~square_bit(rook_square) & ~square_bit(from);
  const bitboard king_path = between_squares[from][to];
  if (occupied & (king_path | square_bit(to) | between_squares[rook_square][rook_target] | square_bit(rook_target)))
    return false;
  for (bitboard path = king_path; path; path = remove_lowest(path)) {
    if (is_attacked(p, us, bitscan(path), rook_square)) return false;
  }
  // For e1 to g1 this is square (4 + 6) / 2 = 5, f1, which must not be next to the enemy king; the
  // caller has tested the target itself.
  if (king_attacks[(from + to) / 2] & square_bit(static_cast<square>(p.king_pos[opposite(us)]))) return false;
  return !is_attacked(p, us, to, rook_square);
}

bool valid_king_move(const position& p, move m, const check_map& check) {
  const color us = static_cast<color>(p.side_to_move);
  const square from = move_source(m);
  const square to = move_target(m);
  if (king_attacks[static_cast<square>(p.king_pos[opposite(us)])] & square_bit(to)) return false;
  if (move_type(m) == move_castle) {
    if (!valid_castle(p, from, to, check)) return false;
  } else {
    if (move_type(m) != move_normal) return false;
    if (p.bitboards[us][all_pieces] & square_bit(to)) return false;
    if (!(king_attacks[from] & square_bit(to))) return false;
  }
  return !is_attacked(p, us, to, from);
}

bool valid_pawn_move(const position& p, move m, color us) {
  const square from = move_source(m);
  const square to = move_target(m);
  const bitboard last_rank = us == white ? rank_8 : rank_1;
  // Flag and rank must agree: a promotion short of the last rank is refused, and so is a plain
  // move onto it.
  if ((move_type(m) == move_promotion) != ((square_bit(to) & last_rank) != 0)) return false;
  if (pawn_attacks[us][from] & square_bit(to)) return (p.bitboards[opposite(us)][all_pieces] & square_bit(to)) != 0;
  if (p.board[to] != 0 || file_of(from) != file_of(to)) return false;
  const bitboard occupied = p.bitboards[white][all_pieces] | p.bitboards[black][all_pieces];
  if (us == white) {
    if (to == from + 8) return true;
    return rank_of(from) == 1 && to == from + 16 && !(occupied & square_bit(from + 8));
  }
  if (to + 8 == from) return true;
  return rank_of(from) == 6 && to + 16 == from && !(occupied & square_bit(from - 8));
}

}  // namespace

bool is_valid_move(const position& p, move m, const check_map& check) {
  const color us = static_cast<color>(p.side_to_move);
  const square from = move_source(m);
  const square to = move_target(m);
  const std::uint8_t piece = p.board[from];
  if (piece == 0 || color_of_byte(piece) != us) return false;
  // Only promotions carry a promotion piece; any other pattern is never generated.
  if (move_type(m) != move_promotion && (m >> 14) != 0) return false;
  const piece_type kind = kind_of(piece);
  // The king branches off before the tests below, since it may move in double check and a Chess960
  // castling may end on its own rook's square.
  if (kind == king) return valid_king_move(p, m, check);

  if (p.bitboards[us][all_pieces] & square_bit(to)) return false;
  if (check.in_double_check()) return false;
  if (move_type(m) == move_enpassant) {
    if (kind != pawn || p.enpassant_square == 0 || to != p.enpassant_square) return false;
    if (!(pawn_attacks[us][from] & square_bit(to)) || !(en_passant_rank[us] & square_bit(from))) return false;
    const square captured = make_square(file_of(to), rank_of(from));
    if (p.board[captured] != board_byte(opposite(us), pawn)) return false;
    // Returns ahead of the line tests below, which look only at the target square: a checking pawn
    // taken en passant does not stand there.
    return en_passant_allowed(p, check, from);
  }
  if (move_type(m) == move_castle) return false;

  // Pinned pieces stay on their line; in check a move must capture the checker or block.
  const std::uint8_t state = check.check_state();
  // Non-zero for a pinned piece. With our king on e1, our rook on e2 and an enemy rook on e8, the
  // squares of that line share one code, so e2e5 passes and e2d2 does not.
  const std::uint8_t line = check[from];
  if (state == 0) {
    if (line && check[to] != line) return false;
  } else if (line || check[to] != state) {
    return false;
  }

  if (kind == pawn) return valid_pawn_move(p, m, us);
  if (move_type(m) == move_promotion) return false;
  const bitboard occupied = p.bitboards[white][all_pieces] | p.bitboards[black][all_pieces];
  switch (kind) {
    case knight:
      return (knight_attacks[from] & square_bit(to)) != 0;
    case bishop:
      return (bishop_attacks(from, occupied) & square_bit(to)) != 0;
    case rook:
      return (rook_attacks(from, occupied) & square_bit(to)) != 0;
    case queen:
      return (queen_attacks(from, occupied) & square_bit(to)) != 0;
    default:
      return false;
  }
}

}  // namespace varnik
