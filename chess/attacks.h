#pragma once
// Attack tables: geometric constants, and the magic-multiplication tables of the sliders.
#include <array>
#include <cstddef>
#if defined(__BMI2__)
#include <immintrin.h>
#endif

#include "chess/bitboard.h"

namespace varnik {

using square_table = std::array<bitboard, 64>;

namespace detail {

constexpr bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Union of the squares reached by single steps (df, dr) from each square.
template <std::size_t n>
constexpr square_table make_step_table(const int (&steps)[n][2]) {
  square_table table{};
  for (int sq = 0; sq < 64; ++sq) {
    for (const auto& step : steps) {
      const int file = sq % 8 + step[0];
      const int rank = sq / 8 + step[1];
      if (on_board(file, rank)) table[sq] |= square_bit(make_square(file, rank));
    }
  }
  return table;
}

// The squares from each square in direction (df, dr) up to the board edge, origin excluded.
constexpr square_table make_ray_table(int df, int dr) {
  square_table table{};
  for (int sq = 0; sq < 64; ++sq) {
    for (int file = sq % 8 + df, rank = sq / 8 + dr; on_board(file, rank); file += df, rank += dr)
      table[sq] |= square_bit(make_square(file, rank));
  }
  return table;
}

constexpr std::array<square_table, 64> make_between_table() {
  std::array<square_table, 64> table{};
  for (int a = 0; a < 64; ++a) {
    for (int df = -1; df <= 1; ++df) {
      for (int dr = -1; dr <= 1; ++dr) {
        if (df == 0 && dr == 0) continue;
        bitboard passed = 0;
        for (int file = a % 8 + df, rank = a / 8 + dr; on_board(file, rank); file += df, rank += dr) {
          table[a][make_square(file, rank)] = passed;
          passed |= square_bit(make_square(file, rank));
        }
      }
    }
  }
  return table;
}

constexpr square_table join_rays(const square_table& a, const square_table& b, const square_table& c,
                                 const square_table& d) {
  square_table lines{};
  for (int sq = 0; sq < 64; ++sq) lines[sq] = a[sq] | b[sq] | c[sq] | d[sq];
  return lines;
}

inline constexpr int knight_steps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
inline constexpr int king_steps[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
inline constexpr int white_pawn_steps[2][2] = {{-1, 1}, {1, 1}};
inline constexpr int black_pawn_steps[2][2] = {{-1, -1}, {1, -1}};

}  // namespace detail

inline constexpr std::array<square_table, 2> pawn_attacks = {detail::make_step_table(detail::white_pawn_steps),
                                                             detail::make_step_table(detail::black_pawn_steps)};
inline constexpr square_table knight_attacks = detail::make_step_table(detail::knight_steps);
inline constexpr square_table king_attacks = detail::make_step_table(detail::king_steps);

// Squares strictly between two squares on a common line; empty otherwise.
inline constexpr std::array<square_table, 64> between_squares = detail::make_between_table();

// Rays from a square to the board edge, the square itself excluded.
inline constexpr square_table ray_north = detail::make_ray_table(0, 1);
inline constexpr square_table ray_east = detail::make_ray_table(1, 0);
inline constexpr square_table ray_south = detail::make_ray_table(0, -1);
inline constexpr square_table ray_west = detail::make_ray_table(-1, 0);
inline constexpr square_table ray_north_east = detail::make_ray_table(1, 1);
inline constexpr square_table ray_south_east = detail::make_ray_table(1, -1);
inline constexpr square_table ray_south_west = detail::make_ray_table(-1, -1);
inline constexpr square_table ray_north_west = detail::make_ray_table(-1, 1);

// Rook and bishop lines from each square on an empty board: a cheap test whether any enemy slider
// can be on a line to a square before the slider lookups.
inline constexpr square_table rook_lines = detail::join_rays(ray_north, ray_east, ray_south, ray_west);
inline constexpr square_table bishop_lines =
    detail::join_rays(ray_north_east, ray_south_east, ray_south_west, ray_north_west);

// Where a single push must land for a double push to follow, and where a pawn must stand
// to capture en passant, per colour.
inline constexpr bitboard double_push_rank[2] = {0x0000000000ff0000ULL, 0x0000ff0000000000ULL};
inline constexpr bitboard en_passant_rank[2] = {0x000000ff00000000ULL, 0x00000000ff000000ULL};

// One square of a slider's magic table.
struct magic_entry {
  bitboard mask;  // relevant occupancy: the rays without their edge squares
  bitboard magic;  // multiplier sending every subset of the mask to its own slot
  unsigned shift;  // 64 - popcount(mask)
  unsigned offset;  // start of the square's block in the attack array
};

inline constexpr std::size_t rook_attack_table_size = 102400;
inline constexpr std::size_t bishop_attack_table_size = 5248;

extern const std::array<magic_entry, 64> rook_magics;
extern const std::array<magic_entry, 64> bishop_magics;
extern bitboard rook_attack_table[rook_attack_table_size];
extern bitboard bishop_attack_table[bishop_attack_table_size];

// Fills both attack arrays; called once at start-up before any lookup.
void init_magic_tables();

// The slot of an occupancy in its square's block. Where the processor extracts bits quickly, the
// extraction of the mask's squares is itself a slot number, one for every subset: each block has
// that many slots. AMD processors before Zen 3 extract in microcode, slower than the multiplication.
#if defined(__BMI2__) && !defined(__znver1) && !defined(__znver2)
inline std::size_t magic_index(const magic_entry& entry, bitboard occupancy) {
  return entry.offset + static_cast<std::size_t>(_pext_u64(occupancy, entry.mask));
}
#else
constexpr std::size_t magic_index(const magic_entry& entry, bitboard occupancy) {
  return entry.offset + static_cast<std::size_t>(((occupancy & entry.mask) * entry.magic) >> entry.shift);
}
#endif

// Each ray stops at, and includes, the first occupied square.
inline bitboard rook_attacks(square sq, bitboard occupancy) {
  return rook_attack_table[magic_index(rook_magics[sq], occupancy)];
}
inline bitboard bishop_attacks(square sq, bitboard occupancy) {
  return bishop_attack_table[magic_index(bishop_magics[sq], occupancy)];
}
inline bitboard queen_attacks(square sq, bitboard occupancy) {
  return rook_attacks(sq, occupancy) | bishop_attacks(sq, occupancy);
}

}  // namespace varnik
