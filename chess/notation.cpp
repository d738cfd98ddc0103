/*
 * Turns a move into text from the position before it is made, because the moving piece is read
 * from the source square. The short and long forms settle castling first, before looking at any
 * piece, and share the helpers for squares, promotions and castling. Plain coordinates need no
 * piece, only the castling rights in Chess960.
 */
#include "chess/notation.h"

#include "chess/move_facts.h"

namespace varnik {

namespace {

// Indexed by piece type, which starts at 1 for the pawn, so the blank fills slot 0.
constexpr char piece_letters[] = " PNBRQK";

std::string square_text(square sq) {
  return {static_cast<char>('a' + file_of(sq)), static_cast<char>('1' + rank_of(sq))};
}

std::string promotion_suffix(move m) {
  if (move_type(m) != move_promotion) return {};
  return {'=', piece_letters[promotion_piece(m)]};
}

const char* castle_text(move m) { return file_of(move_target(m)) == 6 ? "O-O" : "O-O-O"; }

std::string disambiguation(square from, bitboard rivals) {
  if (rivals == 0) return {};
  const std::string source = square_text(from);
  // A knight going b1-d2 with a rival on f3 gives "b", as no rival shares its file. A rook going
  // a1-a3 with a rival on a5 gives "1": same file, other rank.
  if ((rivals & (file_a << file_of(from))) == 0) return source.substr(0, 1);
  if ((rivals & (rank_1 << (8 * rank_of(from)))) == 0) return source.substr(1, 1);
  return source;
}

}  // namespace

std::string san_without_check(const position& p, move m, bitboard rivals) {
  if (m == no_move) return {};
  if (move_type(m) == move_castle) return castle_text(m);
  const square from = move_source(m);
  const square to = move_target(m);
  const piece_type kind = kind_of(p.board[from]);
  const bool capture = is_capture(p, m);
  if (kind == pawn) {
    std::string text = capture ? std::string{static_cast<char>('a' + file_of(from)), 'x'} : std::string();
    return text + square_text(to) + promotion_suffix(m);
  }
  std::string text(1, piece_letters[kind]);
  if (kind != king) text += disambiguation(from, rivals);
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
      // Bit f of the rights is the rook's file, so the king side takes the highest bit and the
      // queen side the lowest: 0x81 gives h or a.
      const unsigned rook_file = file_of(to) == 6 ? bitscan_reverse(rights) : bitscan(rights);
      to = make_square(rook_file, rank_of(to));
    }
  }
  std::string text = square_text(from) + square_text(to);
  // Two blanks cover types 0 and 1; the knight is 2.
  if (move_type(m) == move_promotion) text += "  nbrq"[promotion_piece(m)];
  return text;
}

}  // namespace varnik
