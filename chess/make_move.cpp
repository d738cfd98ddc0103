#include "chess/make_move.h"

#include <utility>

#include "chess/move_facts.h"
#include "chess/piece_values.h"
#include "chess/pst.h"
#include "chess/zobrist.h"

namespace varnik {

namespace {

// Castling moves the king from `from` to `to` and the castling rook of that side beside it.
// Every update is an XOR, so squares that coincide (Chess960) cancel out correctly.
void apply_castling(position& p, color us, square from, square to, score& delta) {
  p.king_pos[us] = static_cast<std::int32_t>(to);
  delta += pst[us][king][to];
  p.hash ^= zobrist::piece_keys[king][us][to];
  p.hash ^= zobrist::castle_keys[us][p.castle[us]];

  const bool king_side = file_of(to) == 6;
  const square base = back_rank_base(us);
  const square rook_from = base + (king_side ? bitscan_reverse(p.castle[us]) : bitscan(p.castle[us]));
  const square rook_to = base + (king_side ? 5 : 3);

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
  p.enpassant_square = 0;
  p.castle[us] = 0;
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

void remove_captured(position& p, color them, piece_type captured, square captured_square, score& delta) {
  bitboard* sets = p.bitboards[them];
  sets[captured] &= ~square_bit(captured_square);
  sets[all_pieces] &= ~square_bit(captured_square);
  p.hash ^= zobrist::piece_keys[captured][them][captured_square];
  delta += pst[them][captured][captured_square] + piece_values[captured];
  if (captured == pawn) {
    sets[pawn_control] = pawn_attack_set(them, sets[pawn]);
    p.pawn_hash ^= zobrist::pawn_keys[them][captured_square];
  } else {
    p.material[them] -= piece_values[captured];
    if (captured == rook) drop_castling_right(p, them, captured_square);
  }
  p.piece_sum -= piece_sum_unit(them, captured);
}

}  // namespace

void apply_move(position& p, move m) {
  const color us = static_cast<color>(p.side_to_move);
  const color them = opposite(us);
  const square from = move_source(m);
  const square to = move_target(m);
  const std::uint8_t moving_byte = p.board[from];
  const piece_type kind = kind_of(moving_byte);
  const move_flags type = move_type(m);
  const piece_type captured = captured_kind(p, m);

  // Unsigned increment: a clock read from a FEN may be as large as the type allows.
  p.halfmove_clock = (captured != no_piece || kind == pawn)
                         ? 0
                         : static_cast<std::int32_t>(static_cast<std::uint32_t>(p.halfmove_clock) + 1u);
  p.hash = ~p.hash ^ zobrist::enpassant_keys[p.enpassant_square] ^ zobrist::piece_keys[kind][us][from];
  score delta = -pst[us][kind][from];

  if (type == move_castle) {
    apply_castling(p, us, from, to, delta);
  } else {
    bitboard* sets = p.bitboards[us];
    sets[kind] &= ~square_bit(from);
    sets[all_pieces] &= ~square_bit(from);

    if (type == move_enpassant) {
      const square pawn_square = captured_square(m);
      p.board[pawn_square] = 0;
      remove_captured(p, them, pawn, pawn_square, delta);
    } else if (captured != no_piece) {
      remove_captured(p, them, captured, to, delta);
    }

    if (kind == rook) {
      drop_castling_right(p, us, from);
    } else if (kind == king) {
      p.hash ^= zobrist::castle_keys[us][p.castle[us]];
      p.castle[us] = 0;
      p.king_pos[us] = static_cast<std::int32_t>(to);
    }

    // The en-passant square is kept only when an enemy pawn attacks it, legal or not.
    p.enpassant_square = 0;
    if (kind == pawn && (from ^ to) == 16) {
      const square passed = (from + to) / 2;
      if (has_square(p.bitboards[them][pawn_control], passed)) {
        p.enpassant_square = static_cast<std::uint8_t>(passed);
        p.hash ^= zobrist::enpassant_keys[passed];
      }
    }

    piece_type arrived = kind;
    if (type == move_promotion) {
      arrived = promotion_piece(m);
      const score value = piece_values[arrived];
      p.material[us] += value;
      delta += value - piece_values[pawn] + pst[us][arrived][to];
      p.piece_sum += piece_sum_unit(us, arrived) - piece_sum_unit(us, pawn);
    } else {
      delta += pst[us][kind][to];
    }
    sets[arrived] |= square_bit(to);
    sets[all_pieces] |= square_bit(to);
    p.board[to] = board_byte(us, arrived);
    p.board[from] = 0;
    p.hash ^= zobrist::piece_keys[arrived][us][to];

    if (kind == pawn) {
      sets[pawn_control] = pawn_attack_set(us, sets[pawn]);
      p.pawn_hash ^= zobrist::pawn_keys[us][from];
      if (type != move_promotion) p.pawn_hash ^= zobrist::pawn_keys[us][to];
    }
  }

  if (us == white) {
    p.base_eval += delta;
  } else {
    p.base_eval -= delta;
  }
  p.side_to_move = them;
}

unsigned make_null_move(position& p, unsigned new_enpassant_square) {
  const unsigned old_square = p.enpassant_square;
  p.hash = ~p.hash ^ zobrist::enpassant_keys[old_square] ^ zobrist::enpassant_keys[new_enpassant_square];
  p.enpassant_square = static_cast<std::uint8_t>(new_enpassant_square);
  p.side_to_move = 1 - p.side_to_move;
  return old_square;
}

}  // namespace varnik
