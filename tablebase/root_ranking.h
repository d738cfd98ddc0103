#pragma once
// The root moves by what the tables say of them: those that keep the best value the tables
// show, the quickest win first (counted to the next capture or pawn move, within what the 50-move
// rule leaves), the longest resistance first when every move loses.
#include "chess/move.h"
#include "chess/position.h"
#include "tablebase/tablebases.h"

namespace varnik::tb {

struct root_ranking {
  int wdl = 0;  // the value the kept moves hold, -2..2, the 50-move rule counted as asked
  unsigned kept = 0;  // the moves kept, at the front of the list
  // Of those, the moves at the first one's distance: the quickest win, the longest resistance.
  unsigned at_best_distance = 0;
};

// Narrows and orders moves[0 .. count) (legal moves of root) in place. With fifty_move_rule a
// win that the rule would spoil from the root's half-move clock on counts as the 50-move class
// (1), a loss it would save as -1; without, both count in full. False, with the list untouched,
// when the root or a position after a move is not in the tables.
bool rank_root_moves(const tablebases& tables, const position& root, bool fifty_move_rule, move* moves, unsigned count,
                     root_ranking& ranking);

}  // namespace varnik::tb
