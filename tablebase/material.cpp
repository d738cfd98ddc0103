/*
 * Turns a table name into piece counts, a choice of which pieces lead the index, and a key for
 * looking the table up. The name is checked letter by letter in one pass; the derived fields are
 * filled in only once the whole name has passed.
 */
#include "tablebase/material.h"

#include "chess/position.h"

namespace varnik::tb {

namespace {

std::optional<piece_type> kind_of_letter(char letter) {
  switch (letter) {
    case 'K':
      return king;
    case 'Q':
      return queen;
    case 'R':
      return rook;
    case 'B':
      return bishop;
    case 'N':
      return knight;
    case 'P':
      return pawn;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Relies on the first side's counts lying wholly below the black pawn field, so swapping the two
// halves swaps the sides.
std::uint64_t mirrored_key(std::uint64_t key) {
  const unsigned half = piece_sum_shift(black, pawn);
  const std::uint64_t mask = (std::uint64_t{1} << half) - 1;
  return (key & mask) << half | (key >> half & mask);
}

std::optional<material> parse_material(std::string_view name) {
  material m;
  m.name = std::string(name);
  int colour = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == 'v') {
      if (colour == 1) return std::nullopt;
      colour = 1;
      continue;
    }
    const auto kind = kind_of_letter(name[i]);
    // Each side starts with its king and has no other.
    const bool starts_side = i == 0 || name[i - 1] == 'v';
    if (!kind || (*kind == king) != starts_side) return std::nullopt;
    // The piece total is tested only after the loop, so this also keeps the 8-bit counts from
    // wrapping on long names.
    if (++m.count[colour][*kind] > 5) return std::nullopt;
    ++m.pieces;
  }
  // Catches an empty side, as in "KQv", which the letter checks never see.
  if (colour != 1 || m.count[0][king] != 1 || m.count[1][king] != 1 || m.pieces < 3 || m.pieces > max_table_pieces)
    return std::nullopt;

  m.symmetric = m.count[0] == m.count[1];
  const int white_pawns = m.count[0][pawn];
  const int black_pawns = m.count[1][pawn];
  m.has_pawns = white_pawns + black_pawns > 0;
  // KPPvKP gives 1, KPvKP gives 0, KQvKP gives 1.
  m.leading_colour = black_pawns > 0 && (white_pawns == 0 || black_pawns < white_pawns) ? 1 : 0;
  m.leading_pawns = m.leading_colour == 0 ? white_pawns : black_pawns;
  m.other_pawns = m.leading_colour == 0 ? black_pawns : white_pawns;
  int single_pieces = 0;
  for (int side = 0; side < 2; ++side)
    for (int kind = pawn; kind <= king; ++kind) {
      single_pieces += m.count[side][kind] == 1;
      if (kind != king)
        m.key += std::uint64_t{m.count[side][kind]}
                 << piece_sum_shift(static_cast<color>(side), static_cast<piece_type>(kind));
    }
  // Both kings always count as single: KQQvK gives 2, KQvK gives 3.
  m.kings_lead = single_pieces == 2;
  return m;
}

}  // namespace varnik::tb
