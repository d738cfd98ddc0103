#pragma once
// The values material is counted in, [piece_type]: a position keeps its material and base
// evaluation in them, and the evaluation and exchange evaluation read the same table.
#include "chess/bitboard.h"
#include "chess/score.h"

namespace varnik {

inline constexpr score piece_values[7] = {{0, 0},     {77, 80},     {320, 334},    {356, 413},
                                          {572, 624}, {1228, 1168}, {20000, 20000}};

// Pawn up to queen, each worth more than the one before in both halves.
constexpr bool piece_values_increase(const score (&values)[7]) {
  for (int kind = pawn; kind < queen; ++kind) {
    if (values[kind].mg >= values[kind + 1].mg || values[kind].eg >= values[kind + 1].eg) return false;
  }
  return true;
}

static_assert(piece_values_increase(piece_values));

}  // namespace varnik
