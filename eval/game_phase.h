#pragma once
// The game phase: non-pawn midgame material of both sides, 7448 at the start.
#include <cstdint>

#include "chess/position.h"

namespace varnik {

inline std::int16_t game_phase(const position& p) {
  return static_cast<std::int16_t>(p.material[white].mg + p.material[black].mg);
}

}  // namespace varnik
