#include "movegen/check_map.h"

#include "chess/attacks.h"

namespace varnik {

namespace {

// Marks the line from attacker a to the king; a line with no piece of ours on it is a check.
// Out of line: most positions have no such line, and the common path stays short.
[[gnu::noinline]] void mark_line(check_map& check, square a, square king_square, bitboard ours) {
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
  check_map check{};
  const color us = static_cast<color>(p.side_to_move);
  const color them = opposite(us);
  const square king_square = static_cast<square>(p.king_pos[us]);
  const bitboard ours = p.bitboards[us][all_pieces];
  const bitboard theirs = p.bitboards[them][all_pieces];
  const bitboard* enemy = p.bitboards[them];

  const bitboard rook_sliders = enemy[rook] | enemy[queen];
  if (rook_lines[king_square] & rook_sliders) {
    for (bitboard a = rook_attacks(king_square, theirs) & rook_sliders; a; a = remove_lowest(a))
      mark_line(check, bitscan(a), king_square, ours);
  }
  const bitboard bishop_sliders = enemy[bishop] | enemy[queen];
  bitboard diagonal = pawn_attacks[us][king_square] & enemy[pawn];
  if (bishop_lines[king_square] & bishop_sliders) diagonal |= bishop_attacks(king_square, theirs) & bishop_sliders;
  for (; diagonal; diagonal = remove_lowest(diagonal)) mark_line(check, bitscan(diagonal), king_square, ours);
  for (bitboard a = knight_attacks[king_square] & enemy[knight]; a; a = remove_lowest(a))
    mark_line(check, bitscan(a), king_square, ours);

  check.squares[check_map::check_index] = check.squares[king_square];
  return check;
}

}  // namespace varnik
