#pragma once
// What a score means as a result: the chances of a win, a draw and a loss for the side to move,
// in per mille, from the score and the material left on the board.
#include "chess/position.h"

namespace varnik {

struct win_draw_loss {
  int win;
  int draw;
  int loss;
};

// Pawns 1, knights and bishops 3, rooks 5, queens 9, both sides together: 78 at the start.
int material_count(const position& p);

// score: centipawns from the side to move's view, as the search reports it. A mate or a won
// ending (won_ending_value and beyond, either sign) is a certain win or loss. The three parts
// add up to 1000, and a score and its negation give mirrored chances.
win_draw_loss expected_win_draw_loss(int score, int material);
win_draw_loss expected_win_draw_loss(int score, const position& p);

}  // namespace varnik
