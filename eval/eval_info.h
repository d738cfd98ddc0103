#pragma once
// The work record of one evaluation, and how a term adds to it.
#include <cstdint>

#include "chess/bitboard.h"
#include "chess/score.h"
#include "eval/report_rows.h"

namespace varnik {

// Index of attack_maps[colour][...].
enum attack_map_index : int {
  attacks_all = 0,
  attacks_by_pawns = 1,
  attacks_by_knights = 2,
  attacks_by_bishops = 3,
  attacks_by_rooks = 4,
  attacks_by_queens = 5,
};

struct eval_info {
  bitboard attack_maps[2][6];
  std::int16_t shield[2];  // midgame half of each side's pawn shield
  std::int16_t king_attackers[2];
  std::int16_t king_attack_weight_sum[2];
  bitboard passed;  // passed pawns of both colours
  score positional[2];  // each colour's positional total, its own view
};

// Every term goes through here: the explaining variant also records it in the report row.
template <bool explain>
inline void add_term(eval_info& info, color c, report_row row, score value) {
  info.positional[c] += value;
  if constexpr (explain) report_rows[row][c] += value;
}

// One colour's terms of a pass that adds many, summed apart and added to info once. Summing in
// info itself costs a store and a reload at every term: for all the compiler knows, info's scores
// might alias the parameter tables. The halves wrap at 16 bits either way, so the total is the same.
template <bool explain>
struct term_sum {
  color c;
  score total{};

  explicit term_sum(color side) : c(side) {}
  void add(report_row row, score value) {
    total += value;
    if constexpr (explain) report_rows[row][c] += value;
  }
  void add_to(eval_info& info) const { info.positional[c] += total; }
};

}  // namespace varnik
