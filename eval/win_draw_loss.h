#pragma once
// What a score means as a result: the chances of a win, a draw and a loss for the side to move,
// in per mille, from the score and the material left on the board.
#include <array>

#include "chess/position.h"

namespace varnik {

struct win_draw_loss {
  int win;
  int draw;
  int loss;
};

// How one evaluation's scores turn into results, measured in its own games: the centre (the
// score of an even chance to win) and the spread as quadratics of the material, and the scale
// beyond which a larger score counts ever less. win_draw_loss.cpp says what each was fitted to.
struct win_draw_loss_model {
  std::array<double, 3> centre;
  std::array<double, 3> spread;
  double score_scale;
};

extern const win_draw_loss_model classical_wdl_model;
extern const win_draw_loss_model network_wdl_model;

// Pawns 1, knights and bishops 3, rooks 5, queens 9, both sides together: 78 at the start.
int material_count(const position& p);

// score: centipawns from the side to move's view, as the search reports it with the evaluation
// the model was fitted to. A mate or a won ending (won_ending_value and beyond, either sign) is a
// certain win or loss. The three parts add up to 1000, and a score and its negation give
// mirrored chances.
win_draw_loss expected_win_draw_loss(int score, int material, const win_draw_loss_model& model);
win_draw_loss expected_win_draw_loss(int score, const position& p, const win_draw_loss_model& model);

}  // namespace varnik
