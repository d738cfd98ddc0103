/*
 * Runs the positional terms in an order that their shared eval_info dictates. The structure term
 * leaves the passed pawns, the shield term the shield values, and piece_pass the attack maps and
 * king zone counts. Both colours must finish piece_pass before the last loop, since king attack
 * and passed pawns read the maps of both sides.
 */
#include "eval/full_evaluation.h"

#include "eval/eval_values.h"
#include "eval/imbalance.h"
#include "eval/king_attack.h"
#include "eval/pawn_structure.h"
#include "eval/piece_terms.h"

namespace varnik {

template <bool explain>
void full_evaluation(pawn_table_access pawns, const position& p, eval_info& info) {
  const eval_parameters& v = eval_values;
  pawn_structure_term<explain>(pawns, p, info);
  for (color c : {white, black}) {
    if (popcount(p.bitboards[c][bishop]) >= 2) add_term<explain>(info, c, row_double_bishop, v.double_bishop);
  }
  // Already a white-minus-black value, so it is credited to white alone and may be negative.
  add_term<explain>(info, white, row_imbalance, imbalance_term(p));
  pawn_shield_term<explain>(p, white, info, pawns.shields);
  pawn_shield_term<explain>(p, black, info, pawns.shields);
  add_term<explain>(info, static_cast<color>(p.side_to_move), row_side_to_move, v.side_to_move_bonus);
  piece_pass<explain>(p, white, info);
  piece_pass<explain>(p, black, info);
  for (color c : {white, black}) {
    threat_terms<explain>(p, c, info);
    king_attack_term<explain>(p, c, info);
    center_control_term<explain>(p, c, info);
  }
  passed_pawn_term<explain>(p, info);
}

template void full_evaluation<false>(pawn_table_access, const position&, eval_info&);
template void full_evaluation<true>(pawn_table_access, const position&, eval_info&);

}  // namespace varnik
