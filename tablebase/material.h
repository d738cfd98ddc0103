#pragma once
// The material of a table, as its file name writes it ("KQRvKR": the first side, then the
// second), and the key a position's material finds it by.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chess/bitboard.h"

namespace varnik::tb {

// Tables cover at most seven pieces, kings included.
constexpr int max_table_pieces = 7;

// A piece as the table files code it: colour * 8 + kind, colour 0 being the side named first.
constexpr std::uint8_t table_piece(int table_colour, piece_type kind) {
  return static_cast<std::uint8_t>(table_colour * 8 + kind);
}

struct material {
  std::string name;
  std::array<std::array<std::uint8_t, 7>, 2> count{};  // [table colour][kind]
  int pieces = 0;
  bool has_pawns = false;
  bool symmetric = false;  // both sides hold the same pieces
  // Pawnless tables index the first three single pieces together, or the two kings when there
  // are no more than two single pieces.
  bool kings_lead = false;
  // Tables with pawns: the colour whose pawns lead (fewer pawns, white on equal numbers),
  // and the pawns of each side.
  int leading_colour = 0;
  int leading_pawns = 0;
  int other_pawns = 0;
  // In the layout of position::piece_sum, with the side named first as white.
  std::uint64_t key = 0;

  int count_of(std::uint8_t code) const { return count[code >> 3][code & 7]; }
};

// The material of a name like "KRPvKR"; none for anything else (two kings and 1 to 5 others).
std::optional<material> parse_material(std::string_view name);

// The key with the two sides' counts exchanged.
std::uint64_t mirrored_key(std::uint64_t key);

}  // namespace varnik::tb
