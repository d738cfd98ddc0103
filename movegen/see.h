#pragma once
// Static exchange evaluation: the material outcome of a capture sequence on one square.
#include "chess/move.h"
#include "chess/position.h"

namespace varnik {

// Expected gain for the side to move, in midgame piece values, when it makes m and both sides
// keep recapturing on the target with their least valuable attacker, each free to stop.
// Meant for captures (en passant included); a move to an empty square starts from value 0.
int see(const position& p, move m);

}  // namespace varnik
