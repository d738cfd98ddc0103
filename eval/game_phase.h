#pragma once
// The game phase: non-pawn midgame material of both sides, 7448 at the start; and the blend of
// a score's two halves by it.
#include <cstdint>

#include "chess/position.h"
#include "chess/score.h"

namespace varnik {

inline std::int16_t game_phase(const position& p) {
  return static_cast<std::int16_t>(p.material[white].mg + p.material[black].mg);
}

// Blends the two halves by the game phase. Truncates toward zero, so scale(-s) == -scale(s) for
// every phase.
std::int16_t scale(score s, std::int16_t phase);

}  // namespace varnik
