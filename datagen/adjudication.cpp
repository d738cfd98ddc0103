/*
 * Keeps running counts over one game, fed once per search; a decisive run is tested before either
 * kind of draw.
 */
#include "datagen/adjudication.h"

#include <cstdlib>

namespace varnik {

std::optional<int> adjudicator::after_search(int white_score, int fullmove) {
  ++plies_;
  if (white_score >= rules_.resign_score) winning_run_ = winning_run_ > 0 ? winning_run_ + 1 : 1;
  else if (white_score <= -rules_.resign_score) winning_run_ = winning_run_ < 0 ? winning_run_ - 1 : -1;
  else winning_run_ = 0;
  if (std::abs(winning_run_) >= rules_.resign_plies) return winning_run_ > 0 ? 1 : -1;

  level_run_ = std::abs(white_score) <= rules_.draw_score ? level_run_ + 1 : 0;
  // With the default 40, move 41 is the first to allow a draw, though level scores count from
  // earlier moves.
  if (fullmove > rules_.draw_from_move && level_run_ >= rules_.draw_plies) return 0;
  if (plies_ >= rules_.max_plies) return 0;
  return std::nullopt;
}

}  // namespace varnik
