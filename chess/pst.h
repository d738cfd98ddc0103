#pragma once
// Piece-square tables, [color][piece_type][square], built once at start-up.
#include "chess/score.h"

namespace varnik {

// Black's entries have the same sign as white's; base_eval subtracts them.
extern score pst[2][7][64];

void init_pst();

}  // namespace varnik
