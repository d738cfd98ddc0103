#include "movegen/check_map.h"

#include "chess/attacks.h"

namespace varnik {

namespace {

// Marks the line from attacker a to the king; a line with no piece of ours on it is a check.
inline void mark_line(check_map& check, square a, square king_square, bitboard ours) {
  const bitboard between = between_squares[a][king_square];
  const bitboard blockers = between & ours;
  if (blockers & (blockers - 1)) return;  // two or more of ours: neither check nor pin
  const std::uint8_t code = static_cast<std::uint8_t>(check_map::line_flag | a);
  check.squares[a] = code;
  for (bitboard line = between; line; line = remove_lowest(line)) check.squares[bitscan(line)] = code;
  check.pinned |= blockers;
  if (blockers == 0) {
    std::uint8_t& state = check.squares[king_square];
    state = state ? static_cast<std::uint8_t>(check_map::line_flag | check_map::double_check_flag) : code;
  }
}

}  // namespace

check_map calculate_check_map(const position& p) {
  check_map check;
  for (auto& byte : check.squares) byte = 0;
  check.pinned = 0;
  const color us = static_cast<color>(p.side_to_move);
  const color them = opposite(us);
  const square king_square = static_cast<square>(p.king_pos[us]);
  const bitboard ours = p.bitboards[us][all_pieces];
  const bitboard theirs = p.bitboards[them][all_pieces];
  const bitboard* enemy = p.bitboards[them];

  for (bitboard a = rook_attacks(king_square, theirs) & (enemy[rook] | enemy[queen]); a; a = remove_lowest(a))
    mark_line(check, bitscan(a), king_square, ours);
  for (bitboard a = (bishop_attacks(king_square, theirs) & (enemy[bishop] | enemy[queen])) |
                    (pawn_attacks[us][king_square] & enemy[pawn]);
       a; a = remove_lowest(a))
    mark_line(check, bitscan(a), king_square, ours);
  for (bitboard a = knight_attacks[king_square] & enemy[knight]; a; a = remove_lowest(a))
    mark_line(check, bitscan(a), king_square, ours);

  check.squares[check_map::check_index] = check.squares[king_square];
  return check;
}

}  // namespace varnik
