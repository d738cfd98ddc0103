#pragma once
// The positional totals of both colours, computed in a fixed sequence of terms.
#include "chess/position.h"
#include "eval/eval_info.h"
#include "eval/pawn_structure_hash_table.h"

namespace varnik {

// explain = false: the search's variant. explain = true: the same arithmetic, also recording
// every term in the report rows (console and self tests only, never during a search).
// info must be zeroed by the caller.
template <bool explain>
void full_evaluation(pawn_table_access pawns, const position& p, eval_info& info);

extern template void full_evaluation<false>(pawn_table_access, const position&, eval_info&);
extern template void full_evaluation<true>(pawn_table_access, const position&, eval_info&);

}  // namespace varnik
