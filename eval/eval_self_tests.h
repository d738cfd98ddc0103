#pragma once
// Built-in self tests of the evaluation, run by "varnik test" at their slots.

#include <string>

namespace varnik {

struct config;

// "checking smoothness of game phase scaling": tapering is exact and odd in every phase.
void test_game_phase_scaling();
// "evaluation": the parameters are sane and in normal form.
void test_eval_values();
// "pst symmetry": the piece-square tables mirror between colours and between wings.
void test_pst_symmetry();
// "endgame evaluation": recognition and values of the known endings, mirrored twins included.
void test_endgame_evaluation(config& conf);
// Part of test 12 (no heading), for one line of test/testpositions.txt: material, base
// evaluation and evaluation of the position against its colour-flipped twin.
void check_evaluation_symmetry(config& conf, const std::string& fen);
// "lazy evaluation": the full evaluation stays near material and piece-square values.
void test_lazy_evaluation(config& conf);

}  // namespace varnik
