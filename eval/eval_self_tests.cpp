#include "eval/eval_self_tests.h"

#include <sstream>

#include "chess/bitboard.h"
#include "eval/eval_values.h"
#include "eval/pst.h"
#include "eval/score.h"
#include "shell/self_test.h"

namespace varnik {

void test_game_phase_scaling() {
  begin_test("checking smoothness of game phase scaling");
  const score flat(20, 20);
  const score sample(618, 598);
  for (std::int32_t phase = eval_values.phase_max; phase >= eval_values.phase_min; --phase) {
    const auto p = static_cast<std::int16_t>(phase);
    if (scale(flat, p) != 20) fail_test("Scaling did not return correct value");
    if (scale(sample, p) + scale(-sample, p) != 0) fail_test("Scaling of negated score did not return negated value");
  }
  test_passed();
}

void test_eval_values() {
  begin_test("evaluation");
  if (!eval_values_sane()) fail_test("Evaluation values not sane");
  if (normalize_eval_values()) fail_test("Evaluation values not normalized");
  test_passed();
}

void test_pst_symmetry() {
  begin_test("pst symmetry");
  auto check = [](int kind, square i, square j, score first, score second) {
    if (first == second) return;
    std::ostringstream message;
    message << "PST not symmetric for piece " << kind << ", squares " << i << " and " << j << ": " << first << ' '
            << second;
    fail_test(message.str());
  };
  for (square i = 0; i < 64; ++i) {
    for (int kind = pawn; kind <= king; ++kind) {
      const square rank_mirror = make_square(file_of(i), 7 - rank_of(i));
      check(kind, i, rank_mirror, pst[white][kind][i], pst[black][kind][rank_mirror]);
      const square file_mirror = make_square(7 - file_of(i), rank_of(i));
      check(kind, i, file_mirror, pst[white][kind][i], pst[white][kind][file_mirror]);
    }
  }
  test_passed();
}

}  // namespace varnik
