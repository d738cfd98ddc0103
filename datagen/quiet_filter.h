#pragma once
// Which searched positions make training samples: quiet ones, whose score the static evaluation
// could learn. Not in check, the best move neither captures nor promotes, and the score is an
// ordinary one: no mate and no known won ending, whose values measure no material balance.
#include "chess/move.h"
#include "chess/position.h"

namespace varnik {

bool is_quiet_sample(const position& p, move best, int score);

}  // namespace varnik
