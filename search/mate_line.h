#pragma once
// Lines that show their mate. A mate score says how many plies the mate lies ahead; a client
// plays the line out and expects checkmate after exactly that many moves. The search's line, read
// from the table, may stop short of it or stray from it near its end: it is completed here, the
// table guiding, without writing anything a search could see.
#include "chess/move.h"

namespace varnik {

struct position;
class transposition_table;

// The plies a mate score's line takes as a client counts them from the moves it is told (N of
// "mate N"): 2N - 1 for a mate in N, 2N when mated in N; 0 for any other score.
int mate_line_plies(int score);

// Whether the line (ended by a 0 move), played from root, is legal and ends in checkmate after
// exactly plies moves.
bool shows_mate(const position& root, const move* line, int plies);

// Makes the line end in checkmate after exactly plies moves: its first move stays, as many of the
// moves after it as can, and the rest is found among the legal moves, the table's moves and scores
// tried first, within a fixed number of positions. line needs room for plies + 1 moves. False when
// no such line was found; the line is then left as it was.
bool complete_mate_line(const transposition_table& tt, const position& root, move* line, int plies);

}  // namespace varnik
