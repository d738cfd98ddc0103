#pragma once
// Constant square sets of the pawn evaluation, and the king distance table.
#include <array>
#include <cstdint>

#include "chess/bitboard.h"

namespace varnik {

namespace pawn_mask_detail {

constexpr bitboard file_mask(int file) { return file_a << file; }

constexpr bitboard neighbour_files(int file) {
  bitboard files = 0;
  if (file > 0) files |= file_mask(file - 1);
  if (file < 7) files |= file_mask(file + 1);
  return files;
}

// Ranks strictly ahead of `rank` for colour c.
constexpr bitboard ranks_ahead(int c, int rank) {
  bitboard ranks = 0;
  for (int r = 0; r < 8; ++r) {
    if (c == white ? r > rank : r < rank) ranks |= rank_1 << (8 * r);
  }
  return ranks;
}

constexpr bitboard rank_mask(int rank) { return rank < 0 || rank > 7 ? 0 : rank_1 << (8 * rank); }

using color_square_table = std::array<std::array<bitboard, 64>, 2>;

template <typename make>
constexpr color_square_table build(make rule) {
  color_square_table table{};
  for (int c = 0; c < 2; ++c) {
    for (int sq = 0; sq < 64; ++sq) table[c][sq] = rule(c, sq & 7, sq >> 3);
  }
  return table;
}

constexpr int chebyshev(int a, int b) {
  const int df = (a & 7) - (b & 7);
  const int dr = (a >> 3) - (b >> 3);
  const int f = df < 0 ? -df : df;
  const int r = dr < 0 ? -dr : dr;
  return f > r ? f : r;
}

}  // namespace pawn_mask_detail

// Ahead of the square on its own file, up to the edge.
inline constexpr auto front_span = pawn_mask_detail::build([](int c, int file, int rank) {
  return pawn_mask_detail::ranks_ahead(c, rank) & pawn_mask_detail::file_mask(file);
});

// Ahead of the square on its own file and both neighbouring files.
inline constexpr auto passed_span = pawn_mask_detail::build([](int c, int file, int rank) {
  return pawn_mask_detail::ranks_ahead(c, rank) &
         (pawn_mask_detail::file_mask(file) | pawn_mask_detail::neighbour_files(file));
});

// Ahead of the square on the neighbouring files only: every square an enemy pawn could
// attack it from, seen from the other side.
inline constexpr auto attack_span = pawn_mask_detail::build([](int c, int file, int rank) {
  return pawn_mask_detail::ranks_ahead(c, rank) & pawn_mask_detail::neighbour_files(file);
});

// Neighbouring files, on the same rank and on the rank just behind.
inline constexpr auto connected_span = pawn_mask_detail::build([](int c, int file, int rank) {
  const int behind = c == white ? rank - 1 : rank + 1;
  return (pawn_mask_detail::rank_mask(rank) | pawn_mask_detail::rank_mask(behind)) &
         pawn_mask_detail::neighbour_files(file);
});

inline constexpr auto adjacent_files = [] {
  std::array<bitboard, 64> table{};
  for (int sq = 0; sq < 64; ++sq) table[sq] = pawn_mask_detail::neighbour_files(sq & 7);
  return table;
}();

// Chebyshev distance: the number of king steps between two squares.
inline constexpr auto distance = [] {
  std::array<std::array<std::uint8_t, 64>, 64> table{};
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) table[a][b] = static_cast<std::uint8_t>(pawn_mask_detail::chebyshev(a, b));
  }
  return table;
}();

// square_rule[pawn colour][side to move][enemy king square]: the pawn squares (ranks 2 to 7)
// from which a pawn of that colour is caught by that king.
inline constexpr auto square_rule = [] {
  std::array<std::array<std::array<bitboard, 64>, 2>, 2> table{};
  for (int c = 0; c < 2; ++c) {
    for (int to_move = 0; to_move < 2; ++to_move) {
      const int tempo = to_move != c ? 1 : 0;  // the king's side moves first
      for (int king_sq = 0; king_sq < 64; ++king_sq) {
        for (int sq = 8; sq < 56; ++sq) {
          const int relative_rank = c == white ? sq >> 3 : 7 - (sq >> 3);
          const int steps = relative_rank == 1 ? 5 : 7 - relative_rank;
          const int promotion = c == white ? 56 + (sq & 7) : (sq & 7);
          const int d = pawn_mask_detail::chebyshev(king_sq, promotion);
          const bool caught = d - tempo <= steps || (tempo == 1 && pawn_mask_detail::chebyshev(king_sq, sq) <= 1);
          if (caught) table[c][to_move][king_sq] |= square_bit(static_cast<square>(sq));
        }
      }
    }
  }
  return table;
}();

// Rank of a square counted from colour c's own side, 0 = its first rank.
constexpr unsigned relative_rank(color c, square sq) { return c == white ? rank_of(sq) : 7 - rank_of(sq); }

// The square one step ahead for colour c.
constexpr square square_ahead(color c, square sq) { return c == white ? sq + 8 : sq - 8; }

}  // namespace varnik
