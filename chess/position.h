#pragma once
// The board state every subsystem passes around: a fixed-size value, copied freely.
#include <cstdint>
#include <string>
#include <type_traits>

#include "chess/bitboard.h"
#include "eval/score.h"

namespace varnik {

struct config;

struct position {
  std::uint8_t castle[2];          // bit f: the rook on file f of the back rank may castle
  std::uint8_t enpassant_square;   // 0 = none
  std::uint64_t pawn_hash;
  score material[2];               // knights, bishops, rooks, queens per colour
  score base_eval;                 // white's view: material, pawns and piece-square values
  bitboard bitboards[2][8];        // [0] all, [1..6] by kind, [7] pawn attacks
  std::int32_t king_pos[2];
  std::int32_t side_to_move;
  std::uint8_t board[64];
  std::uint64_t piece_sum;         // 4-bit piece counts, kings not counted
  std::int32_t halfmove_clock;
  std::uint64_t hash;

  position();  // the starting position
};

static_assert(std::is_trivially_copyable_v<position>);

}  // namespace varnik
