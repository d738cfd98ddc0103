/*
 * Writes a move as text from the board it is made on. The kind of piece is read from the source
 * square and captures come from is_capture, so a position with the move already made would give
 * wrong text. Small helpers supply squares, castling and promotion for the three forms.
 */
#include "chess/notation.h"

#include "chess/attacks.h"
#include "chess/move_facts.h"

namespace varnik {

namespace {

constexpr char piece_letters[] = " PNBRQK";

std::string square_text(square sq) {
  return {static_cast<char>('a' + file_of(sq)), static_cast<char>('1' + rank_of(sq))};
}

std::string promotion_suffix(move m) {
  if (move_type(m) != move_promotion) return {};
  return {'=', piece_letters[promotion_piece(m)]};
}

// The target of a castling move is the king's final square: file 6 (g) is the king side,
// everything else the queen side.
const char* castle_text(move m) { return file_of(move_target(m)) == 6 ? "O-O" : "O-O-O"; }

// The own pieces of one kind that attack the target (pins are not considered).
bitboard same_kind_attackers(const position& p, color us, piece_type kind, square target) {
  const bitboard occupied = p.bitboards[white][all_pieces] | p.bitboards[black][all_pieces];
  bitboard reach = 0;
  // Looks outward from the target: these attacks are symmetric, so a knight placed there would
  // reach just the knights that reach it. Other kinds give an empty set.
  switch (kind) {
    case knight: reach = knight_attacks[target]; break;
    case bishop: reach = bishop_attacks(target, occupied); break;
    case rook: reach = rook_attacks(target, occupied); break;
    case queen: reach = queen_attacks(target, occupied); break;
    default: break;
  }
  return reach & p.bitboards[us][kind];
}

std::string disambiguation(const position& p, color us, piece_type kind, square from, square to) {
  const bitboard candidates = same_kind_attackers(p, us, kind, to);
  if (popcount(candidates) <= 1) return {};
  const bitboard pieces = p.bitboards[us][kind];
  const std::string source = square_text(from);
  // Knights on b1 and f3 both reach d2: file b holds one, so "b" is enough. Rooks on a1 and a5
  // share their file, so the rank gives "1".
  if (popcount(pieces & (file_a << file_of(from))) == 1) return source.substr(0, 1);
  if (popcount(pieces & (rank_1 << (8 * rank_of(from)))) == 1) return source.substr(1, 1);
  return source;
}

}  // namespace

std::string move_to_san(const position& p, move m) {
  if (m == no_move) return {};
  if (move_type(m) == move_castle) return castle_text(m);
  const color us = static_cast<color>(p.side_to_move);
  const square from = move_source(m);
  const square to = move_target(m);
  const piece_type kind = kind_of(p.board[from]);
  const bool capture = is_capture(p, m);
  std::string text;
  if (kind == pawn) {
    if (capture) {
      text = {static_cast<char>('a' + file_of(from)), 'x', static_cast<char>('a' + file_of(to))};
      // The en-passant square counts as a target too, else "exd" could name two captures.
      bitboard targets = p.bitboards[opposite(us)][all_pieces];
      if (p.enpassant_square) targets |= square_bit(p.enpassant_square);
      // White pawns on e4 and e5 facing black pieces on d5 and d6 leave two bits here, so "exd"
      // becomes "exd5".
      const bitboard attacked = p.bitboards[us][pawn_control] & targets & (file_a << file_of(to));
      if (popcount(attacked) > 1) text += static_cast<char>('1' + rank_of(to));
    } else {
      text = square_text(to);
    }
    return text + promotion_suffix(m);
  }
  text = piece_letters[kind];
  if (kind != king) text += disambiguation(p, us, kind, from, to);
  if (capture) text += 'x';
  return text + square_text(to);
}

std::string move_to_long(const position& p, move m, bool padded) {
  if (move_type(m) == move_castle) {
    if (!padded) return castle_text(m);
    return file_of(move_target(m)) == 6 ? "   O-O  " : " O-O-O  ";
  }
  const square from = move_source(m);
  const square to = move_target(m);
  const piece_type kind = kind_of(p.board[from]);
  std::string text;
  if (kind != pawn) text += piece_letters[kind];
  else if (padded) text += ' ';
  text += square_text(from);
  text += is_capture(p, m) ? 'x' : '-';
  text += square_text(to);
  // The suffix "=Q" is as wide as the two blanks, which keeps padded text at 1 + 2 + 1 + 2 + 2 =
  // 8.
  if (move_type(m) == move_promotion) text += promotion_suffix(m);
  else if (padded) text += "  ";
  return text;
}

std::string move_to_coordinates(bool chess960, const position& p, move m) {
  if (m == no_move) return {};
  const square from = move_source(m);
  square to = move_target(m);
  if (chess960 && move_type(m) == move_castle) {
    const unsigned rights = p.castle[p.side_to_move];
    if (rights) {
      // With rights 0x81 the highest bit is file 7 and the lowest file 0: e1 to g1 becomes "e1h1",
      // e1 to c1 "e1a1".
      const unsigned rook_file = file_of(to) == 6 ? bitscan_reverse(rights) : bitscan(rights);
      to = make_square(rook_file, rank_of(to));
    }
  }
  std::string text = square_text(from) + square_text(to);
  // Two blanks fill slots 0 and 1, so a knight (2) gives 'n'.
  if (move_type(m) == move_promotion) text += "  nbrq"[promotion_piece(m)];
  return text;
}

}  // namespace varnik
