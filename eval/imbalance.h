#pragma once
// Material imbalance: extra minor pieces, two minors against a rook, pawns for a piece.
#include "chess/position.h"
#include "chess/score.h"

namespace varnik {

// White's view.
score imbalance_term(const position& p);

}  // namespace varnik
