#include "eval/game_phase.h"

#include "eval/eval_values.h"

namespace varnik {

std::int16_t scale(score s, std::int16_t phase) {
  if (phase >= eval_values.phase_max) return s.mg;
  if (phase <= eval_values.phase_min) return s.eg;
  const std::int32_t f = ((eval_values.phase_max - phase) * 256) / eval_values.phase_range;
  const std::int32_t v = (256 - f) * s.mg + f * s.eg;
  return static_cast<std::int16_t>(v / 256);  // toward zero, so negation commutes with tapering
}

}  // namespace varnik
