/*
 * Tests the move and the score first, so that the check map is computed only for positions that
 * pass both.
 */
#include "datagen/quiet_filter.h"

#include <cstdlib>

#include "chess/move_facts.h"
#include "chess/score_bounds.h"
#include "eval/endgame.h"
#include "movegen/check_map.h"

namespace varnik {

bool is_quiet_sample(const position& p, move best, int score) {
  if (best == no_move || is_capture(p, best) || is_promotion(best)) return false;
  if (is_mate_score(score) || std::abs(score) >= won_ending_value) return false;
  return !calculate_check_map(p).in_check();
}

}  // namespace varnik
