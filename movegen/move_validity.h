#pragma once
// Legality of a single move that did not come from this position's generators (killers, table moves).
#include "chess/move.h"
#include "chess/position.h"
#include "movegen/check_map.h"

namespace varnik {

// For every 16-bit value: true exactly when calculate_moves of `p` would produce `m`.
bool is_valid_move(const position& p, move m, const check_map& check);

}  // namespace varnik
