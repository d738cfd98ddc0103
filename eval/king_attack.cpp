/*
 * Scores the attack on one king by adding up weighted signs of danger into an index and looking
 * that up in king_attack_table. A cheap test of force comes first, and without it nothing is
 * added. The attack maps, zone counts and the defender's shield in the shared record must be
 * complete before the call.
 */
#include "eval/king_attack.h"

#include "chess/piece_values.h"
#include "eval/eval_values.h"

namespace varnik {

namespace {

// [defending colour][rank of its king]
constexpr int king_rank_danger[2][8] = {{0, 5, 12, 25, 25, 25, 25, 25}, {25, 25, 25, 25, 25, 12, 5, 0}};

// Signed, because the index it feeds may drop below zero once the shield is subtracted.
int count(bitboard set) { return static_cast<int>(popcount(set)); }

bool attack_possible(const position& p, color a, const eval_info& info) {
  return info.king_attackers[a] >= 2 && p.bitboards[a][queen] != 0 &&
         p.material[a].mg >= piece_values[queen].mg + piece_values[rook].mg;
}

int attack_index(const position& p, color a, const eval_info& info) {
  const eval_parameters& v = eval_values;
  const color d = opposite(a);
  const square k = static_cast<square>(p.king_pos[d]);
  const bitboard* ain = info.attack_maps[a];
  const bitboard* din = info.attack_maps[d];
  const bitboard attacker_pieces = p.bitboards[a][0];
  const bitboard safe = ~din[attacks_all] & ~attacker_pieces;
  // Built from the piece maps without the king, so that weak below means squares next to the king
  // that no other defender covers.
  const bitboard defended = din[attacks_by_pawns] | din[attacks_by_knights] | din[attacks_by_bishops] |
                            din[attacks_by_rooks] | din[attacks_by_queens];
  const bitboard weak = king_attacks[k] & ~defended;
  const bitboard occupied = p.bitboards[white][0] | p.bitboards[black][0];
  // Lines seen from the king are also the squares from which a bishop or rook would give check.
  const bitboard diagonal = bishop_attacks(k, occupied);
  const bitboard straight = rook_attacks(k, occupied);
  const int tempo = p.side_to_move == a ? 2 : 1;
  const bitboard contact = weak & ~attacker_pieces;
  // Leaves out the queen's own map: a queen next to the king counts only if another piece or a
  // pawn backs her up, since the king could otherwise take her.
  const bitboard queen_support =
      ain[attacks_by_rooks] | ain[attacks_by_knights] | ain[attacks_by_pawns] | ain[attacks_by_bishops];
  const bitboard rook_support =
      ain[attacks_by_queens] | ain[attacks_by_knights] | ain[attacks_by_pawns] | ain[attacks_by_bishops];

  int index = king_rank_danger[d][rank_of(k)];
  index += info.king_attack_weight_sum[a];
  index += v.king_attack_safe_knight_check * count(knight_attacks[k] & safe & ain[attacks_by_knights]);
  index += v.king_attack_safe_bishop_check * count(diagonal & safe & ain[attacks_by_bishops]);
  index += v.king_attack_safe_rook_check * count(straight & safe & ain[attacks_by_rooks]);
  index += v.king_attack_safe_queen_check * count((diagonal | straight) & safe & ain[attacks_by_queens]);
  index += 5 * count(weak);
  index += tempo * v.king_attack_queen_contact * count(ain[attacks_by_queens] & queen_support & contact);
  // rook_attacks on an empty board keeps only the neighbours in line with the king, as a rook on a
  // diagonal neighbour gives no check.
  index +=
      tempo * v.king_attack_rook_contact * count(ain[attacks_by_rooks] & rook_support & contact & rook_attacks(k, 0));
  // Multiplying first keeps small shields from vanishing: with a divisor of 20, a shield of 7
  // takes off 3 instead of 0.
  index -= (info.shield[d] * 10) / v.king_attack_shield_divisor;
  return index;
}

}  // namespace

template <bool explain>
void king_attack_term(const position& p, color attacker, eval_info& info) {
  if (!attack_possible(p, attacker, info)) return;
  int index = attack_index(p, attacker, info);
  // The attacker to move gains a twentieth, rounded down: 100 becomes 105, and 19 stays 19. This
  // precedes the clamp, so 195 grows to 204 and is then cut to 199, the table's last entry.
  if (p.side_to_move == attacker) index += index / 20;
  if (index < 0) index = 0;
  if (index > 199) index = 199;
  add_term<explain>(info, attacker, row_king_attack, eval_values.king_attack_table[index]);
}

// The template's body is visible only here, so both variants have to be instantiated for callers
// that see just the declaration.
template void king_attack_term<false>(const position&, color, eval_info&);
template void king_attack_term<true>(const position&, color, eval_info&);

}  // namespace varnik
