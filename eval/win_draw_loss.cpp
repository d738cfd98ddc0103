#include "eval/win_draw_loss.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "eval/endgame.h"

namespace varnik {

// W = 1 / (1 + exp((a - g) / b)) and L = 1 / (1 + exp((a + g) / b)), D = 1 - W - L, where a (the
// centre: the score of an even chance to win) and b (the spread) are quadratics of x = ln(m / 78)
// for the material m clamped to [material_min, material_max], and g = k asinh(s / k) for
// k = score_scale is the score s itself near 0 and grows ever slower beyond k: a large score at a
// fast clock is not always turned into a win. The logarithm lets a and b climb steeply in the
// last endings, where a pawn or two often does not win, and stay nearly level while most pieces
// are on; quadratics of m / 78 cannot do both, and missed the network's games by up to 12 points.
//
// Each model was fitted on 4 January 2027 by tools/wdl/fit.py to games of Varnik against itself
// at 1 s + 0.01 s a game (Hash 32 MiB, one thread, no book; time forfeits left out), each from a
// line of the default book cut after 4 to 10 plies and one random legal ply more. The constants
// maximise the multinomial log-likelihood of the games' results over the positions of two games
// in three, each side's every move with the score it reported (won endings and mates left out);
// how each met the games it was not fitted to is said with it. The tests hold both to their shape:
// W + L at most 1 (the centre not below 0) and chances that rise with the score (the spread
// above 0), at every material.
namespace {

constexpr int material_min = 6;
constexpr int material_max = 78;
constexpr double material_start = 78.0;
constexpr int per_mille = 1000;

}  // namespace

// tools/wdl/data/games.jsonl.gz: 4216 games with the classical evaluation, 5 at once. On the
// 155351 positions of the 1404 held-out games every tenth of predicted win, and of predicted
// loss, met its observed rate within 3.5 points.
constexpr win_draw_loss_model classical_wdl_model{
    .centre = {75.729, -41.201, 19.266}, .spread = {112.438, 25.291, 3.270}, .score_scale = 325.5};

// tools/wdl/data/network-fit-*.jsonl.gz: 4400 games with the built-in network, 2400 of them ended
// once both sides agreed on 1000 cp or more for six plies and 2000 played out (3 at once). On the
// 179975 positions of the 1466 held-out games every tenth of predicted win, and of predicted loss,
// met its observed rate within 4.3 points; on the 177109 positions of 1382 more games played out
// (network-check.jsonl.gz) within 2.4 points, but for 0.7-0.8: 6.4 below, where the games measure
// the rate to about 3 points.
constexpr win_draw_loss_model network_wdl_model{
    .centre = {92.543, -10.482, 58.287}, .spread = {99.158, 25.282, 15.646}, .score_scale = 493.0};

namespace {

constexpr double polynomial(const std::array<double, 3>& coefficients, double x) {
  double value = 0.0;
  for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c) value = value * x + *c;
  return value;
}

double material_term(int material) {
  return std::log(std::clamp(material, material_min, material_max) / material_start);
}

// The score as the model reads it; odd to the last bit, so that a score and its negation give
// mirrored chances.
double compressed(int score, double scale) {
  const double magnitude = scale * std::asinh(std::abs(score) / scale);
  return score < 0 ? -magnitude : magnitude;
}

// The chance to win at this compressed score; the chance to lose is the same at its negation.
int win_per_mille(double g, double a, double b) {
  return static_cast<int>(std::lround(per_mille / (1.0 + std::exp((a - g) / b))));
}

}  // namespace

int material_count(const position& p) {
  int total = 0;
  for (color c : {white, black}) {
    total += static_cast<int>(piece_count(p.piece_sum, c, pawn) + 3 * piece_count(p.piece_sum, c, knight) +
                              3 * piece_count(p.piece_sum, c, bishop) + 5 * piece_count(p.piece_sum, c, rook) +
                              9 * piece_count(p.piece_sum, c, queen));
  }
  return total;
}

win_draw_loss expected_win_draw_loss(int score, int material, const win_draw_loss_model& model) {
  if (score >= won_ending_value) return {per_mille, 0, 0};
  if (score <= -won_ending_value) return {0, 0, per_mille};
  const double x = material_term(material);
  const double a = polynomial(model.centre, x);
  const double b = polynomial(model.spread, x);
  const double g = compressed(score, model.score_scale);
  int win = win_per_mille(g, a, b);
  int loss = win_per_mille(-g, a, b);
  // Two halves rounded up together can pass 1000 by one; the larger gives it back.
  if (win + loss > per_mille) (win > loss ? win : loss) -= win + loss - per_mille;
  return {win, per_mille - win - loss, loss};
}

win_draw_loss expected_win_draw_loss(int score, const position& p, const win_draw_loss_model& model) {
  return expected_win_draw_loss(score, material_count(p), model);
}

}  // namespace varnik
