#pragma once
// Standard algebraic notation, as clients and people read it: "Nbd7", "exd5", "e8=Q+", "Qxf7#".
// The legal moves tell which pieces the move must be told apart from and whether it checks or
// mates.
#include <string>

#include "chess/move.h"
#include "chess/position.h"

namespace varnik {

// The move in SAN from p, the position before it, with "+" for a check and "#" for a mate; the
// empty move gives "".
std::string move_to_san(const position& p, move m);

}  // namespace varnik
