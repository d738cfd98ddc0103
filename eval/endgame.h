#pragma once
// Knowledge of small endings, keyed by the position's piece counts.
#include <cstdint>

#include "chess/position.h"

namespace varnik {

// Value of an unstoppable pawn: this plus the pawn's rank from its own side.
inline constexpr int unstoppable_pawn_value = 30500;

// True when the ending is known; value is then white's view. Otherwise value is unspecified.
bool endgame_evaluation(const position& p, std::int16_t& value);

}  // namespace varnik
