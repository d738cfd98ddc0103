#pragma once
// The rows of the evaluation breakdown report, filled only by the explaining evaluation.
#include "chess/score.h"

namespace varnik {

enum report_row : int {
  row_imbalance = 1,
  row_pawn_structure = 3,
  row_pawn_shield = 4,
  row_passed_pawns = 5,
  row_king_attack = 6,
  row_king_tropism = 7,
  row_mobility = 8,
  row_center_control = 9,
  row_absolute_pins = 10,
  row_defended_by_pawn = 11,
  row_attacked_pieces = 12,
  row_hanging_pieces = 13,
  row_connected_rooks = 14,
  row_rooks_on_open_file = 15,
  row_rooks_on_7th_rank = 16,
  row_outposts = 17,
  row_double_bishop = 18,
  row_side_to_move = 19,
  row_trapped_rook = 20,
};

inline constexpr int report_row_count = 21;

// [row][colour]; rows 0 and 2 are unused (material and piece-square values come from the
// position). Shared by the whole process: only the console and the self tests write it.
extern score report_rows[report_row_count][2];

// The label of each row ("" for the unused ones).
extern const char* const report_row_labels[report_row_count];

void clear_report_rows();

}  // namespace varnik
