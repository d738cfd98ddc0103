/*
 * Fills the evaluation parameters with their defaults and computes from them the lookup tables and
 * phase constants. Everything lives in the one global eval_values: set_defaults writes the inputs,
 * derive_eval_tables turns them and piece_values into tables, and the sanity and normal-form
 * checks read both. The order matters, since piece_values must be ready before the derivation and
 * the checks look at derived mobility entries. A later change to an input reaches the tables only
 * through another call of derive_eval_tables.
 */
#include "eval/eval_values.h"

#include <algorithm>
#include <cmath>

#include "chess/bitboard.h"
#include "chess/piece_values.h"

namespace varnik {

eval_parameters eval_values;

namespace {

void set_defaults(eval_parameters& v) {
  // Clears the derived tables too, so they stay zero until derive_eval_tables runs.
  v = eval_parameters{};
  v.imbalance[0] = {57, 31};
  v.imbalance[1] = {133, 52};
  v.side_to_move_bonus = {9, 0};
  v.double_bishop = {52, 33};

  // Each list holds the file-a value and then the steps towards file d. Penalties are written as
  // positive numbers here; derive_file_table gives them their sign.
  const score doubled[2][4] = {{{34, 4}, {9, 1}, {9, 0}, {7, 0}}, {{9, 1}, {3, 0}, {3, 0}, {0, 0}}};
  const score isolated[2][4] = {{{4, 2}, {1, 0}, {1, 0}, {0, 0}}, {{15, 17}, {2, 0}, {1, 0}, {4, 5}}};
  const score connected[2][4] = {{{1, 5}, {0, 1}, {0, 0}, {0, 1}}, {{11, 1}, {0, 0}, {0, 0}, {0, 0}}};
  const score backward[2][4] = {{{5, 1}, {0, 0}, {0, 0}, {0, 0}}, {{12, 14}, {0, 3}, {4, 0}, {0, 0}}};
  for (int row = 0; row < 2; ++row) {
    for (int k = 0; k < 4; ++k) {
      v.doubled_pawn_delta[row][k] = doubled[row][k];
      v.isolated_pawn_delta[row][k] = isolated[row][k];
      v.connected_pawn_delta[row][k] = connected[row][k];
      v.backward_pawn_delta[row][k] = backward[row][k];
    }
  }
  const score candidate[4] = {{18, 27}, {0, 0}, {6, 7}, {6, 9}};
  const score passed[4] = {{5, 12}, {0, 4}, {1, 0}, {1, 0}};
  std::copy(std::begin(candidate), std::end(candidate), v.candidate_passed_delta);
  std::copy(std::begin(passed), std::end(passed), v.passed_pawn_delta);

  v.passed_pawn_exponent = {207, 152};
  v.passed_pawn_enemy_king = {0, 6};
  v.passed_pawn_own_king = {1, 4};
  v.unstoppable_passed_pawn = {2, 8};
  v.free_passed_pawn = {0, 6};

  v.mobility_shape[mobility_of_knight] = {{0, 0}, {-3, -13}, {10, 9}};
  v.mobility_shape[mobility_of_bishop] = {{2, 1}, {-25, -60}, {9, 9}};
  v.mobility_shape[mobility_of_rook] = {{3, 6}, {-4, -4}, {6, 23}};
  v.mobility_shape[mobility_of_queen] = {{14, 1}, {-21, -49}, {2, 29}};
  v.mobility_cap[mobility_of_knight] = {32, 37};
  v.mobility_cap[mobility_of_bishop] = {9, 3};
  v.mobility_cap[mobility_of_rook] = {3, 47};
  v.mobility_cap[mobility_of_queen] = {3, 41};

  v.knight_outpost[0] = {11, 12};
  v.knight_outpost[1] = {17, 29};
  v.bishop_outpost[0] = {1, 8};
  v.bishop_outpost[1] = {9, 10};
  v.rook_open_file = {23, 14};
  v.rook_half_open_file = {10, 7};
  v.rook_on_7th = {18, 32};
  v.connected_rooks = {1, 4};
  // Stored with its sign, unlike the pawn penalties above.
  v.trapped_rook[0] = {-16, 0};
  v.trapped_rook[1] = {-101, 0};
  const score hanging[6] = {{0, 0}, {1, 19}, {8, 10}, {22, 10}, {20, 23}, {28, 11}};
  const score attacked[6] = {{0, 0}, {1, 18}, {0, 14}, {6, 7}, {14, 18}, {25, 6}};
  const score defended[6] = {{0, 0}, {0, 10}, {8, 4}, {4, 5}, {9, 5}, {0, 0}};
  std::copy(std::begin(hanging), std::end(hanging), v.hanging_piece);
  std::copy(std::begin(attacked), std::end(attacked), v.attacked_piece);
  std::copy(std::begin(defended), std::end(defended), v.defended_by_pawn);
  const score pins[7] = {{0, 0}, {0, 0}, {1, 43}, {10, 10}, {17, 1}, {3, 1}, {0, 0}};
  std::copy(std::begin(pins), std::end(pins), v.absolute_pin);
  v.center_control = {4, 1};

  const score tropism[7] = {{0, 0}, {3, 1}, {3, 1}, {1, 1}, {3, 1}, {1, 1}, {0, 0}};
  std::copy(std::begin(tropism), std::end(tropism), v.king_tropism);
  const std::int16_t weights[6] = {0, 1, 12, 13, 20, 16};
  std::copy(std::begin(weights), std::end(weights), v.king_attack_weight);
  v.king_attack_safe_knight_check = 1;
  v.king_attack_safe_bishop_check = 6;
  v.king_attack_safe_rook_check = 1;
  v.king_attack_safe_queen_check = 3;
  v.king_attack_rook_contact = 5;
  v.king_attack_queen_contact = 17;
  v.king_attack_shield_divisor = 22;
  // In each half these lists must fall or stay level from entry to entry, or normalize_eval_values
  // would change them and the self test would fail.
  const score shield[4] = {{31, 4}, {21, 4}, {11, 1}, {3, 1}};
  const score storm[4] = {{35, 29}, {6, 11}, {6, 9}, {6, 1}};
  std::copy(std::begin(shield), std::end(shield), v.pawn_shield);
  std::copy(std::begin(storm), std::end(storm), v.pawn_storm);
}

// One half of a mobility table entry: flat, then linear, then capped.
std::int16_t mobility_half(int i, int threshold, int base, int slope, int cap) {
  // The knight's midgame half has threshold 0, base -3, slope 10 and cap 32, which gives -3, 7,
  // 17, 27 and then 32 to the end. The cap does not apply to the flat part. The rising value is
  // narrowed to 16 bits before it is capped, so it has to fit even where the cap wins.
  if (i <= threshold) return static_cast<std::int16_t>(base);
  const auto rising = static_cast<std::int16_t>(base + slope * (i - threshold));
  return std::min(static_cast<std::int16_t>(cap), rising);
}

void derive_mobility(score* table, int size, const mobility_shape_entry& shape, score cap) {
  for (int i = 0; i < size; ++i) {
    table[i] = score(mobility_half(i, shape.threshold.mg, shape.base.mg, shape.slope.mg, cap.mg),
                     mobility_half(i, shape.threshold.eg, shape.base.eg, shape.slope.eg, cap.eg));
  }
}

// Files a-d accumulate the deltas (negated for penalties); e-h mirror them.
void derive_file_table(const score (&delta)[4], score (&table)[8], bool penalty) {
  // For opposed isolated pawns the midgame steps 15, 2, 1, 4 become -15, -17, -18, -22 on files a
  // to d, then -22 back to -15 on e to h.
  const int sign = penalty ? -1 : 1;
  table[0] = delta[0] * sign;
  for (int k = 1; k < 4; ++k) table[k] = table[k - 1] + delta[k] * sign;
  for (int k = 0; k < 4; ++k) table[7 - k] = table[k];
}

std::int16_t passed_half(int file_value, int r, int exponent_percent) {
  // With r = 0 the power is 0 and the file value comes back unchanged; r = 1 doubles it. For file
  // value 5 and exponent 207, r = 2 gives 5 * (2^2.07 + 1), about 25.99, which is cut to 25.
  const double growth = std::pow(static_cast<double>(r), exponent_percent / 100.0) + 1.0;
  return static_cast<std::int16_t>(file_value * growth);
}

// Raises d[k] to at most a third of the file-a value.
bool normalize_half(std::int16_t first, std::int16_t& value) {
  // A first value of 34 allows steps up to 11; larger ones are lowered to that and smaller ones
  // stay. Three such steps can at most double the file-a value by file d.
  const auto limit = static_cast<std::int16_t>(first / 3);
  if (limit >= value) return false;
  value = limit;
  return true;
}

bool normalize_delta_list(score (&delta)[4]) {
  bool changed = false;
  for (int k = 1; k < 4; ++k) {
    // The non-short-circuiting |= matters: with || a change in one half would leave the other
    // unprocessed.
    changed |= normalize_half(delta[0].mg, delta[k].mg);
    changed |= normalize_half(delta[0].eg, delta[k].eg);
  }
  return changed;
}

bool lower_to(std::int16_t& value, std::int16_t bound) {
  // Equality counts as unchanged, so normalizing a list already in normal form reports false.
  if (bound >= value) return false;
  value = bound;
  return true;
}

bool normalize_cap(score& cap, score last_entry) {
  // With a rising slope, a cap above the last entry has no effect, so lowering it leaves the table
  // as it was. A knight midgame cap of 80 would become 77, the uncapped value at index 8.
  bool changed = lower_to(cap.mg, last_entry.mg);
  changed |= lower_to(cap.eg, last_entry.eg);
  return changed;
}

bool normalize_non_increasing(score (&table)[4]) {
  bool changed = false;
  for (int k = 1; k < 4; ++k) {
    // Going upwards, each entry meets its already lowered neighbour, so one pass is enough: 10,
    // 12, 11 becomes 10, 10, 10.
    changed |= lower_to(table[k].mg, table[k - 1].mg);
    changed |= lower_to(table[k].eg, table[k - 1].eg);
  }
  return changed;
}

bool last_entry_not_negative(score entry) { return entry.mg >= 0 && entry.eg >= 0; }

}  // namespace

void init_eval_values() {
  set_defaults(eval_values);
  derive_eval_tables();
}

void derive_eval_tables() {
  eval_parameters& v = eval_values;
  const score* pv = piece_values;
  v.initial_nonpawn_material = pv[knight] * 2 + pv[bishop] * 2 + pv[rook] * 2 + pv[queen];
  // Counts both sides' pieces, while initial_nonpawn_material is one side's. The distance from
  // phase_min must fit the 16 bits of phase_range.
  v.phase_max = 2 * static_cast<std::int32_t>(v.initial_nonpawn_material.mg);
  v.phase_min = 1000;
  v.phase_range = static_cast<std::int16_t>(v.phase_max - v.phase_min);

  // Each size is one more than the most squares the piece can reach, since index 0 stands for
  // none: a knight has 0 to 8.
  derive_mobility(v.mobility_knight, 9, v.mobility_shape[mobility_of_knight], v.mobility_cap[mobility_of_knight]);
  derive_mobility(v.mobility_bishop, 14, v.mobility_shape[mobility_of_bishop], v.mobility_cap[mobility_of_bishop]);
  derive_mobility(v.mobility_rook, 15, v.mobility_shape[mobility_of_rook], v.mobility_cap[mobility_of_rook]);
  derive_mobility(v.mobility_queen, 28, v.mobility_shape[mobility_of_queen], v.mobility_cap[mobility_of_queen]);

  for (int i = 0; i < 200; ++i) {
    // Grows slowly, then steeply, then stops: index 10 gives 9, index 120 gives 495, and from 121
    // on it is 500. The cast keeps the division by 35 from being an integer one.
    const double x = std::min(500.0, 0.7 * i + static_cast<double>(i) * i / 35.0);
    const int value = static_cast<int>(x);
    v.king_attack_table[i] = score(value, value);
  }

  v.minor_endgame_value = std::max(pv[knight].eg, pv[bishop].eg);

  derive_file_table(v.passed_pawn_delta, v.passed_pawn_file, false);
  derive_file_table(v.candidate_passed_delta, v.candidate_passed, false);
  for (int row = 0; row < 2; ++row) {
    derive_file_table(v.connected_pawn_delta[row], v.connected_pawn[row], false);
    derive_file_table(v.doubled_pawn_delta[row], v.doubled_pawn[row], true);
    derive_file_table(v.isolated_pawn_delta[row], v.isolated_pawn[row], true);
    derive_file_table(v.backward_pawn_delta[row], v.backward_pawn[row], true);
  }

  // Needs passed_pawn_file from above. On file d the steps sum to 7 and 16, which is the entry for
  // r = 0.
  for (int file = 0; file < 8; ++file) {
    for (int r = 0; r < 6; ++r) {
      v.passed_pawn[file][r] = score(passed_half(v.passed_pawn_file[file].mg, r, v.passed_pawn_exponent.mg),
                                     passed_half(v.passed_pawn_file[file].eg, r, v.passed_pawn_exponent.eg));
    }
  }
}

bool eval_values_sane() {
  return piece_values_increase(piece_values) && last_entry_not_negative(eval_values.mobility_knight[8]) &&
         last_entry_not_negative(eval_values.mobility_bishop[13]) &&
         last_entry_not_negative(eval_values.mobility_rook[14]) &&
         last_entry_not_negative(eval_values.mobility_queen[27]);
}

// Only inputs are changed, so when this returns true the tables still reflect the old values until
// they are derived again.
bool normalize_eval_values() {
  eval_parameters& v = eval_values;
  bool changed = false;
  changed |= normalize_delta_list(v.passed_pawn_delta);
  changed |= normalize_delta_list(v.candidate_passed_delta);
  for (int row = 0; row < 2; ++row) {
    changed |= normalize_delta_list(v.doubled_pawn_delta[row]);
    changed |= normalize_delta_list(v.isolated_pawn_delta[row]);
    changed |= normalize_delta_list(v.connected_pawn_delta[row]);
    changed |= normalize_delta_list(v.backward_pawn_delta[row]);
  }
  // The caps are measured against derived entries; with the tables still zero, every positive cap
  // would be lowered to 0.
  changed |= normalize_cap(v.mobility_cap[mobility_of_knight], v.mobility_knight[8]);
  changed |= normalize_cap(v.mobility_cap[mobility_of_bishop], v.mobility_bishop[13]);
  changed |= normalize_cap(v.mobility_cap[mobility_of_rook], v.mobility_rook[14]);
  changed |= normalize_cap(v.mobility_cap[mobility_of_queen], v.mobility_queen[27]);
  changed |= normalize_non_increasing(v.pawn_shield);
  changed |= normalize_non_increasing(v.pawn_storm);
  return changed;
}

}  // namespace varnik
