#pragma once
// The board state every subsystem passes around: a fixed-size value, copied freely.
#include <cstdint>
#include <type_traits>

#include "chess/bitboard.h"
#include "chess/score.h"

namespace varnik {

struct position {
  // Widest fields first, so that the value packs without padding: it is copied for every move.
  bitboard bitboards[2][8];  // [0] all, [1..6] by kind, [7] pawn attacks
  std::uint64_t hash;
  std::uint64_t pawn_hash;
  std::uint64_t piece_sum;  // 4-bit piece counts, kings not counted
  std::uint8_t board[64];
  std::int32_t king_pos[2];
  std::int32_t side_to_move;
  std::int32_t halfmove_clock;
  score material[2];  // knights, bishops, rooks, queens per colour
  score base_eval;  // white's view: material, pawns and piece-square values
  std::uint8_t castle[2];  // bit f: the rook on file f of the back rank may castle
  std::uint8_t enpassant_square;  // 0 = none

  position();  // the starting position
};

static_assert(std::is_trivially_copyable_v<position>);
static_assert(sizeof(position) == 248);

// Sets up the standard starting position.
void init_board(position& p);

// Recomputes every derived field from the kind sets, side to move, castling and en passant.
void update_derived(position& p);

// Zobrist key of the position computed from scratch.
std::uint64_t compute_hash(const position& p);

// Bit offset of the 4-bit count of (colour, kind) in piece_sum; kind is pawn .. queen.
constexpr unsigned piece_sum_shift(color c, piece_type kind) { return c * 20 + (kind - 1) * 4; }
constexpr std::uint64_t piece_sum_unit(color c, piece_type kind) {
  return std::uint64_t{1} << piece_sum_shift(c, kind);
}
constexpr unsigned piece_count(std::uint64_t piece_sum, color c, piece_type kind) {
  return (piece_sum >> piece_sum_shift(c, kind)) & 15;
}

// The back rank of a colour: 0 for white, 56 (a8) for black.
constexpr square back_rank_base(color c) { return c == white ? 0 : 56; }

}  // namespace varnik
