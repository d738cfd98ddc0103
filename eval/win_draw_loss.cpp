#include "eval/win_draw_loss.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "eval/endgame.h"

namespace varnik {
namespace {

// W = 1 / (1 + exp((a - g) / b)) and L = 1 / (1 + exp((a + g) / b)), D = 1 - W - L, where a (the
// score of an even chance to win) and b (the spread) are polynomials of x = m / 78 for the
// material m clamped to [material_min, material_max], and g = k asinh(s / k) for k = score_scale
// is the score s itself near 0 and grows ever slower beyond k: a large score at a fast clock is
// not always turned into a win, and the plain logistic of s, made flat enough for those draws,
// predicts the held-out games less well (log-likelihood) and is up to 4 points off near even
// chances, where this form stays within 1.
//
// Fitted on 21 December 2026 by tools/wdl/fit.py to tools/wdl/data/games.jsonl.gz: 4216 games of
// Varnik against itself at 1 s + 0.01 s a game (Hash 32 MiB, one thread, no book, 5 games at once;
// time forfeits left out), each from a line of the default book cut after 4 to 10 plies and one
// random legal ply more. The constants maximise the multinomial log-likelihood of the games'
// results over the 305680 positions of two games in three, each side's every move with the score
// it reported (won endings and mates left out); on the 155351 positions of the other 1404 games
// every tenth of predicted win, and of predicted loss, met its observed rate within 4 points.
constexpr int material_min = 10;
constexpr int material_max = 78;
constexpr double material_start = 78.0;
constexpr std::array<double, 3> a_coefficients{286.784, -510.571, 312.901};
constexpr std::array<double, 3> b_coefficients{66.546, 55.068, -4.847};
constexpr double score_scale = 301.4;
constexpr int per_mille = 1000;

constexpr double polynomial(const std::array<double, 3>& coefficients, double x) {
  double value = 0.0;
  for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c) value = value * x + *c;
  return value;
}

constexpr double centre_at(int material) { return polynomial(a_coefficients, material / material_start); }
constexpr double spread_at(int material) { return polynomial(b_coefficients, material / material_start); }

// W + L stays at most 1 while the centre is not below 0, and the chances rise with the score
// while the spread is above 0.
constexpr bool shape_holds() {
  for (int m = material_min; m <= material_max; ++m)
    if (centre_at(m) < 0.0 || spread_at(m) <= 0.0) return false;
  return true;
}
static_assert(shape_holds());

// The score as the model reads it; odd to the last bit, so that a score and its negation give
// mirrored chances.
double compressed(int score) {
  const double magnitude = score_scale * std::asinh(std::abs(score) / score_scale);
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

win_draw_loss expected_win_draw_loss(int score, int material) {
  if (score >= won_ending_value) return {per_mille, 0, 0};
  if (score <= -won_ending_value) return {0, 0, per_mille};
  const int m = std::clamp(material, material_min, material_max);
  const double a = centre_at(m);
  const double b = spread_at(m);
  const double g = compressed(score);
  int win = win_per_mille(g, a, b);
  int loss = win_per_mille(-g, a, b);
  // Two halves rounded up together can pass 1000 by one; the larger gives it back.
  if (win + loss > per_mille) (win > loss ? win : loss) -= win + loss - per_mille;
  return {win, per_mille - win - loss, loss};
}

win_draw_loss expected_win_draw_loss(int score, const position& p) {
  return expected_win_draw_loss(score, material_count(p));
}

}  // namespace varnik
