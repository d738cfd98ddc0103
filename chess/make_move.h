#pragma once
// Making moves on a position, keeping every derived field up to date incrementally.
#include "chess/move.h"
#include "chess/position.h"

namespace varnik {

// m must be legal in p; nothing is checked.
void apply_move(position& p, move m);

// Passes the move to the other side with a new en-passant square; returns the old one,
// which undoes the null move when passed back.
unsigned make_null_move(position& p, unsigned new_enpassant_square);

}  // namespace varnik
