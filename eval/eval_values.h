#pragma once
// Every tunable evaluation parameter and the tables derived from them.
#include <cstdint>

#include "chess/score.h"

namespace varnik {

// Generator of one mobility table: flat at base up to threshold, then rising by slope.
struct mobility_shape_entry {
  score threshold;  // int16 pair
  score base;
  score slope;
};

enum mobility_piece : int {
  mobility_of_knight = 0,
  mobility_of_bishop = 1,
  mobility_of_rook = 2,
  mobility_of_queen = 3
};

struct eval_parameters {
  // General terms; material is counted in piece_values (chess/piece_values.h).
  score imbalance[2];
  score side_to_move_bonus;
  score double_bishop;

  // Pawn structure: row 0 = unopposed, row 1 = opposed; file tables from delta lists.
  score doubled_pawn_delta[2][4];
  score doubled_pawn[2][8];
  score isolated_pawn_delta[2][4];
  score isolated_pawn[2][8];
  score connected_pawn_delta[2][4];
  score connected_pawn[2][8];
  score backward_pawn_delta[2][4];
  score backward_pawn[2][8];
  score candidate_passed_delta[4];
  score candidate_passed[8];

  // Passed pawns.
  score passed_pawn_delta[4];
  score passed_pawn_file[8];
  score passed_pawn_exponent;  // growth exponent * 100 per half
  score passed_pawn[8][6];  // [file][relative rank - 2]
  score passed_pawn_enemy_king;
  score passed_pawn_own_king;
  score unstoppable_passed_pawn;
  score free_passed_pawn;

  // Pieces.
  mobility_shape_entry mobility_shape[4];  // knight, bishop, rook, queen
  score mobility_cap[4];
  score mobility_knight[9];
  score mobility_bishop[14];
  score mobility_rook[15];
  score mobility_queen[28];
  score knight_outpost[2];  // [1] supported by an own pawn
  score bishop_outpost[2];
  score rook_open_file;
  score rook_half_open_file;
  score rook_on_7th;
  score connected_rooks;
  score trapped_rook[2];  // [0] castling rights left, [1] none
  score hanging_piece[6];
  score attacked_piece[6];
  score defended_by_pawn[6];
  score absolute_pin[7];
  score center_control;

  // King safety.
  score king_tropism[7];
  std::int16_t king_attack_weight[6];
  std::int16_t king_attack_safe_knight_check;
  std::int16_t king_attack_safe_bishop_check;
  std::int16_t king_attack_safe_rook_check;
  std::int16_t king_attack_safe_queen_check;
  std::int16_t king_attack_rook_contact;
  std::int16_t king_attack_queen_contact;
  std::int16_t king_attack_shield_divisor;
  score king_attack_table[200];
  score pawn_shield[4];  // by relative rank 2..5
  score pawn_storm[4];

  // Derived constants.
  score initial_nonpawn_material;
  std::int32_t phase_max;
  std::int16_t phase_min;
  std::int16_t phase_range;
  std::int16_t minor_endgame_value;
};

// The one process-wide set; zero until init_eval_values, read-only afterwards.
extern eval_parameters eval_values;

// Sets the defaults and derives the tables. Called once at start-up, after init_pst.
void init_eval_values();
void derive_eval_tables();

// Piece values increasing and every mobility table ending at or above zero.
bool eval_values_sane();
// Brings the parameters into normal form; true when anything had to change.
bool normalize_eval_values();

}  // namespace varnik
