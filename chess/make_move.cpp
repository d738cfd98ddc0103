#include "chess/make_move.h"

#include <utility>

#include "chess/move_facts.h"
#include "chess/piece_values.h"
#include "chess/pst.h"
#include "chess/zobrist.h"

namespace varnik {

namespace {

// Castling moves the king from `from` to `to` and the castling rook of that side beside it.
// Every update is an XOR, so squares that coincide (Chess960) cancel out correctly. Returns the
// change of the mover's piece-square sum.
score apply_castling(position& p, color us, square from, square to) {
  p.king_pos[us] = static_cast<std::int32_t>(to);
  score delta = pst[us][king][to] - pst[us][king][from];
  p.hash ^= zobrist::piece_keys[king][us][from] ^ zobrist::piece_keys[king][us][to];
  p.hash ^= zobrist::castle_keys[us][p.castle[us]];

  const square rook_from = castling_rook_from(p, us, to);
  const square rook_to = castling_rook_to(us, to);

  bitboard* sets = p.bitboards[us];
  sets[all_pieces] ^= square_bit(from) ^ square_bit(rook_from) ^ square_bit(to) ^ square_bit(rook_to);
  sets[king] ^= square_bit(from) ^ square_bit(to);
  sets[rook] ^= square_bit(rook_from) ^ square_bit(rook_to);
  delta += pst[us][rook][rook_to] - pst[us][rook][rook_from];

  const std::uint8_t king_byte = p.board[from];
  p.board[from] = 0;
  std::swap(p.board[rook_to], p.board[rook_from]);
  p.board[to] = king_byte;

  p.hash ^= zobrist::piece_keys[rook][us][rook_to] ^ zobrist::piece_keys[rook][us][rook_from];
  p.castle[us] = 0;
  return delta;
}

// A rook leaving or lost on its home square takes its castling right with it.
void drop_castling_right(position& p, color c, square sq) {
  const square base = back_rank_base(c);
  if (sq < base || sq > base + 7) return;
  const std::uint8_t right = static_cast<std::uint8_t>(1u << file_of(sq));
  if ((p.castle[c] & right) == 0) return;
  p.hash ^= zobrist::castle_keys[c][right];
  p.castle[c] = static_cast<std::uint8_t>(p.castle[c] & ~right);
}

// Returns what the mover gains: the captured piece's value and piece-square value.
score remove_captured(position& p, color them, piece_type captured, square captured_square) {
  bitboard* sets = p.bitboards[them];
  sets[captured] &= ~square_bit(captured_square);
  sets[all_pieces] &= ~square_bit(captured_square);
  p.hash ^= zobrist::piece_keys[captured][them][captured_square];
  const score gain = pst[them][captured][captured_square] + piece_values[captured];
  if (captured == pawn) {
    sets[pawn_control] = pawn_attack_set(them, sets[pawn]);
    p.pawn_hash ^= zobrist::pawn_keys[them][captured_square];
  } else {
    p.material[them] -= piece_values[captured];
    if (captured == rook) drop_castling_right(p, them, captured_square);
  }
  p.piece_sum -= piece_sum_unit(them, captured);
  return gain;
}

// Takes our piece of `kind` off `from` and puts one of `arrived` on the empty `to`; returns the
// change of its piece-square value.
score move_piece(position& p, color us, piece_type kind, piece_type arrived, square from, square to) {
  bitboard* sets = p.bitboards[us];
  sets[kind] ^= square_bit(from);
  sets[arrived] |= square_bit(to);
  sets[all_pieces] ^= square_bit(from) | square_bit(to);
  p.board[from] = 0;
  p.board[to] = board_byte(us, arrived);
  p.hash ^= zobrist::piece_keys[kind][us][from] ^ zobrist::piece_keys[arrived][us][to];
  return pst[us][arrived][to] - pst[us][kind][from];
}

// What a pawn move changes besides the piece sets: the pawn structure, the en-passant square, and
// for a promotion the material. Returns the mover's gain in material.
score pawn_moved(position& p, color us, square from, square to, move m) {
  bitboard* sets = p.bitboards[us];
  sets[pawn_control] = pawn_attack_set(us, sets[pawn]);
  p.pawn_hash ^= zobrist::pawn_keys[us][from];
  if (is_promotion(m)) {
    const piece_type arrived = promotion_piece(m);
    p.material[us] += piece_values[arrived];
    p.piece_sum += piece_sum_unit(us, arrived) - piece_sum_unit(us, pawn);
    return piece_values[arrived] - piece_values[pawn];
  }
  p.pawn_hash ^= zobrist::pawn_keys[us][to];
  // The en-passant square is kept only when an enemy pawn attacks it, legal or not.
  if ((from ^ to) == 16) {
    const square passed = (from + to) / 2;
    if (has_square(p.bitboards[opposite(us)][pawn_control], passed)) {
      p.enpassant_square = static_cast<std::uint8_t>(passed);
      p.hash ^= zobrist::enpassant_keys[passed];
    }
  }
  return score();
}

}  // namespace

void apply_move(position& p, move m) {
  const color us = static_cast<color>(p.side_to_move);
  const color them = opposite(us);
  const square from = move_source(m);
  const square to = move_target(m);
  const piece_type kind = kind_of(p.board[from]);
  const piece_type captured = captured_kind(p, m);

  // Unsigned increment: a clock read from a FEN may be as large as the type allows.
  p.halfmove_clock = (captured != no_piece || kind == pawn)
                         ? 0
                         : static_cast<std::int32_t>(static_cast<std::uint32_t>(p.halfmove_clock) + 1u);
  p.hash = ~p.hash ^ zobrist::enpassant_keys[p.enpassant_square];
  p.enpassant_square = 0;
  p.side_to_move = them;

  score gain;  // the mover's, in piece-square values and material
  if (is_castle(m)) {
    gain = apply_castling(p, us, from, to);
  } else {
    if (captured != no_piece) {
      // En passant takes the pawn beside the target; the target itself is empty.
      const square captured_at = captured_square(m);
      if (is_enpassant(m)) p.board[captured_at] = 0;
      gain = remove_captured(p, them, captured, captured_at);
    }
    gain += move_piece(p, us, kind, is_promotion(m) ? promotion_piece(m) : kind, from, to);
    if (kind == pawn) {
      gain += pawn_moved(p, us, from, to, m);
    } else if (kind == rook) {
      drop_castling_right(p, us, from);
    } else if (kind == king) {
      p.hash ^= zobrist::castle_keys[us][p.castle[us]];
      p.castle[us] = 0;
      p.king_pos[us] = static_cast<std::int32_t>(to);
    }
  }
  p.base_eval += us == white ? gain : -gain;
}

unsigned make_null_move(position& p, unsigned new_enpassant_square) {
  const unsigned old_square = p.enpassant_square;
  p.hash = ~p.hash ^ zobrist::enpassant_keys[old_square] ^ zobrist::enpassant_keys[new_enpassant_square];
  p.enpassant_square = static_cast<std::uint8_t>(new_enpassant_square);
  p.side_to_move = 1 - p.side_to_move;
  return old_square;
}

}  // namespace varnik
