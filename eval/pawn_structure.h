#pragma once
// Pawn terms: the cached structure (doubled, isolated, connected, backward, candidate passed),
// passed pawns, and the shield and storm in front of each king.
#include "chess/position.h"
#include "eval/eval_info.h"
#include "eval/pawn_structure_hash_table.h"

namespace varnik {

// Each colour's structure score from its own view, and the passed pawns of both.
struct pawn_structure_result {
  score white_score;
  score black_score;
  bitboard passed = 0;
};

// From scratch, without the table.
pawn_structure_result evaluate_pawn_structure(const position& p);

// Looks the structure up (or computes and stores it) and adds it to the totals.
template <bool explain>
void pawn_structure_term(pawn_table_access pawns, const position& p, eval_info& info);

// Needs the attack maps of both colours in info.
template <bool explain>
void passed_pawn_term(const position& p, eval_info& info);

// The shield of c's king, from the cache when it holds it (none: computed).
template <bool explain>
void pawn_shield_term(const position& p, color c, eval_info& info, pawn_shield_cache* cache);

}  // namespace varnik
