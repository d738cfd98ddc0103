#pragma once
// The 16-bit move and the element of every move list.
#include <cstdint>

#include "chess/bitboard.h"

namespace varnik {

using move = std::uint16_t;  // source 0-5, target 6-11, type 12-13, promotion piece 14-15; 0 = no move

enum move_flags : std::uint16_t {
  move_normal = 0x0000,
  move_castle = 0x1000,
  move_enpassant = 0x2000,
  move_promotion = 0x3000,
  move_type_mask = 0x3000,
};

// Promotion patterns, OR-ed with source and target.
constexpr move promotion_knight = 0x3000;
constexpr move promotion_bishop = 0x7000;
constexpr move promotion_rook = 0xB000;
constexpr move promotion_queen = 0xF000;

constexpr move no_move = 0;

struct move_info {
  move m;
  std::int32_t sort;
};

// More than the 218 moves a legal position can have, so stand-alone lists never overflow.
constexpr int move_list_capacity = 256;

constexpr square move_source(move m) { return m & 63; }
constexpr square move_target(move m) { return (m >> 6) & 63; }
constexpr move_flags move_type(move m) { return static_cast<move_flags>(m & move_type_mask); }
// Piece type of a promotion move (knight .. queen); meaningless for other moves.
constexpr piece_type promotion_piece(move m) { return static_cast<piece_type>((m >> 14) + 2); }

constexpr bool is_castle(move m) { return move_type(m) == move_castle; }
constexpr bool is_enpassant(move m) { return move_type(m) == move_enpassant; }
constexpr bool is_promotion(move m) { return move_type(m) == move_promotion; }

// The square of the piece a capture takes: beside the target for en passant.
constexpr square captured_square(move m) {
  return is_enpassant(m) ? make_square(file_of(move_target(m)), rank_of(move_source(m))) : move_target(m);
}

constexpr move encode_move(square from, square to, move_flags type = move_normal) {
  return static_cast<move>(from | (to << 6) | type);
}
// piece is knight, bishop, rook or queen.
constexpr move encode_promotion(square from, square to, piece_type piece) {
  return static_cast<move>(from | (to << 6) | move_promotion | ((piece - 2) << 14));
}

static_assert(encode_promotion(0, 0, queen) == promotion_queen);
static_assert(encode_promotion(0, 0, knight) == promotion_knight);

}  // namespace varnik
