#pragma once
// King attack: enough force near the enemy king, turned into an index of king_attack_table.
#include <array>

#include "chess/attacks.h"
#include "chess/position.h"
#include "eval/eval_info.h"

namespace varnik {

// king_zone[attacking colour][defending king square]: the king's neighbourhood plus the
// same set moved one rank towards the attacker.
inline constexpr auto king_zone = [] {
  std::array<std::array<bitboard, 64>, 2> zone{};
  for (int sq = 0; sq < 64; ++sq) {
    zone[white][sq] = king_attacks[sq] | (king_attacks[sq] >> 8);
    zone[black][sq] = king_attacks[sq] | (king_attacks[sq] << 8);
  }
  return zone;
}();

// Needs both colours' attack maps and the attacker's zone counts in info.
template <bool explain>
void king_attack_term(const position& p, color attacker, eval_info& info);

}  // namespace varnik
