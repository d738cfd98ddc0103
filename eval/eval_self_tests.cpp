/*
 * Holds the evaluation to rules that do not depend on the exact parameter values, chiefly that a
 * position and its colour-flipped twin from mirror_fen must agree. Values in white's view have to
 * negate between the twins, while values from the side to move's view have to be equal. A broken
 * rule ends in fail_test with a message or in a direct abort. The parameters and piece-square
 * tables must be initialised before these functions run, since they read the process-wide sets.
 */
#include "eval/eval_self_tests.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "chess/bitboard.h"
#include "chess/fen.h"
#include "chess/pst.h"
#include "chess/score.h"
#include "eval/endgame.h"
#include "eval/eval_values.h"
#include "eval/evaluate.h"
#include "eval/evaluation_report.h"
#include "eval/game_phase.h"
#include "shell/config.h"
#include "shell/self_test.h"

namespace varnik {

void test_game_phase_scaling() {
  begin_test("checking smoothness of game phase scaling");
  const score flat(20, 20);
  const score sample(618, 598);
  for (std::int32_t phase = eval_values.phase_max; phase >= eval_values.phase_min; --phase) {
    const auto p = static_cast<std::int16_t>(phase);
    // With both halves at 20 the blend is (256 - f) * 20 + f * 20 = 5120, and 5120 / 256 is
    // exactly 20 whatever f is.
    if (scale(flat, p) != 20) fail_test("Scaling did not return correct value");
    // Unequal halves can leave a remainder in the division by 256. The sum is still zero because
    // scale truncates toward zero; rounding down would make it -1 in those phases.
    if (scale(sample, p) + scale(-sample, p) != 0) fail_test("Scaling of negated score did not return negated value");
  }
  test_passed();
}

void test_eval_values() {
  begin_test("evaluation");
  if (!eval_values_sane()) fail_test("Evaluation values not sane");
  // Normalising can alter the parameters as well as report on them, so the sanity check comes
  // first and sees them as they were set.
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
      // Each colour's table is in its own view, so the mirrored entries must be equal, not
      // negated. File 4, rank 1 for white pairs with file 4, rank 6 for black.
      check(kind, i, rank_mirror, pst[white][kind][i], pst[black][kind][rank_mirror]);
      // Only white is compared between wings: together with the rank check above, that covers
      // black's wings too. File 4 pairs with file 3 on the same rank.
      const square file_mirror = make_square(7 - file_of(i), rank_of(i));
      check(kind, i, file_mirror, pst[white][kind][i], pst[white][kind][file_mirror]);
    }
  }
  test_passed();
}

namespace {

enum class expected_outcome { not_recognized, white_wins, black_wins };

struct endgame_case {
  const char* fen;
  expected_outcome outcome;
};

// Recognition as expected, and a decisive value for the winner; a deviation aborts silently.
void check_outcome(const position& p, expected_outcome outcome) {
  std::int16_t value = 0;
  const bool recognized = endgame_evaluation(p, value);
  // The value is unspecified for an unknown ending, so it is read below only when a win was
  // expected, which this line has already matched with recognition.
  if (recognized != (outcome != expected_outcome::not_recognized)) std::abort();
  if (outcome == expected_outcome::white_wins && value < won_ending_value) std::abort();
  if (outcome == expected_outcome::black_wins && value > -won_ending_value) std::abort();
}

// Turns the expectation around for a colour-flipped position; an ending that is not recognised
// stays so for either colour.
expected_outcome reversed(expected_outcome outcome) {
  if (outcome == expected_outcome::white_wins) return expected_outcome::black_wins;
  if (outcome == expected_outcome::black_wins) return expected_outcome::white_wins;
  return outcome;
}

// Fails the test when the ending is unknown, so that an unrecognised position cannot pass the
// symmetry comparison with two zeros.
std::int16_t recognized_value(const position& p, const std::string& fen) {
  std::int16_t value = 0;
  if (!endgame_evaluation(p, value)) fail_test("Not recognized as endgame: " + fen);
  return value;
}

void report_asymmetry(const char* what, const std::string& values, const std::string& fen, const std::string& twin) {
  fail_test(std::string(what) + values + "\nFen: " + fen + "\nFlipped: " + twin);
}

}  // namespace

void test_endgame_evaluation(config& conf) {
  begin_test("endgame evaluation");
  // The positions come in pairs that differ in the side to move. In the first pair the pawn on h6
  // needs five moves to promote. With white to move, the king gets from b1 to g2 in five moves and
  // takes the new queen on h1; with black to move it has made only four and is too late.
  static const endgame_case outcomes[] = {
      {"k7/8/7p/8/8/8/8/1K6 w - - 1 1", expected_outcome::not_recognized},
      {"k7/8/7p/8/8/8/8/1K6 b - - 1 1", expected_outcome::black_wins},
      {"k7/7K/7p/8/8/8/8/8 b - - 1 1", expected_outcome::black_wins},
      {"k7/7K/7p/8/8/8/8/8 w - - 1 1", expected_outcome::not_recognized},
      {"k7/8/2K5/7p/8/8/8/8 b - - 1 1", expected_outcome::black_wins},
      {"k7/8/2K5/7p/8/8/8/8 w - - 1 1", expected_outcome::not_recognized},
  };
  for (const endgame_case& entry : outcomes) {
    check_outcome(parse_fen_or_abort(conf.chess960, entry.fen), entry.outcome);
    check_outcome(parse_fen_or_abort(conf.chess960, mirror_fen(entry.fen)), reversed(entry.outcome));
  }
  // Each of these must be recognised, but which side wins is not checked, only that the twin's
  // value is the exact negative.
  static const char* const symmetric[] = {
      "8/3k4/8/8/5K2/8/8/8 w - - 0 1",      "8/8/2k5/4n1K1/8/8/8/8 w - - 0 1",    "8/6B1/8/8/8/7K/2k5/8 w - - 0 1",
      "5B2/8/8/2n5/8/8/2k4K/8 w - - 0 1",   "5b2/8/8/2B5/8/8/2k4K/8 w - - 0 1",   "4Q3/8/8/2q5/8/8/2k4K/8 w - - 0 1",
      "8/5K2/6R1/2r5/1k6/8/8/8 w - - 0 1",  "8/5K2/6R1/8/1k6/8/3b4/8 w - - 0 1",  "8/5K2/6R1/8/1k6/8/4n3/8 w - - 0 1",
      "r7/5K2/6R1/8/1k6/8/4n3/8 w - - 0 1", "r7/5K2/6R1/8/1k6/8/1b6/8 w - - 0 1", "3n4/K7/8/6Q1/4k3/8/8/5n2 w - - 0 1",
      "8/8/8/6Q1/K3k3/2q5/8/5b2 w - - 0 1", "8/8/8/6Q1/K3k3/8/7b/5b2 w - - 0 1",  "8/8/8/6Q1/K3k3/8/7n/5q2 w - - 0 1",
      "8/8/3k4/6P1/8/2K5/7n/8 w - - 0 1",   "1b6/8/8/6P1/4k3/2K5/8/8 w - - 0 1",  "8/7k/8/8/8/7P/7K/8 w - - 0 1",
      "8/7k/8/8/8/1B5P/7K/8 w - - 0 1",     "8/2b4k/8/8/3P4/3K4/2B5/8 w - - 0 1", "8/7k/8/8/3N4/3K4/2B5/8 w - - 0 1",
      "7k/8/8/1p6/8/8/8/6K1 b - - 0 1",     "7k/8/8/1p6/8/8/8/7K w - - 0 1",
  };
  for (const char* fen : symmetric) {
    const std::string twin = mirror_fen(fen);
    const std::int16_t value = recognized_value(parse_fen_or_abort(conf.chess960, fen), fen);
    const std::int16_t twin_value = recognized_value(parse_fen_or_abort(conf.chess960, twin), twin);
    if (value != -twin_value) {
      fail_test("Difference in endgame evaluation: " + std::to_string(value) + " " + std::to_string(twin_value) +
                "\nFen: " + fen);
    }
  }
  test_passed();
}

namespace {

// The self tests evaluate without the pawn cache: its entries only repeat what it computes.
std::int16_t evaluate_uncached(const position& p) {
  // The counters exist only because the access record needs them, and they are dropped on return.
  pawn_structure_hash_table_stats counts;
  return evaluate({nullptr, counts}, p);
}

std::string report_uncached(const position& p) {
  pawn_structure_hash_table_stats counts;
  return evaluation_report({nullptr, counts}, p);
}

}  // namespace

// Compares from the simplest quantity to the most derived one: material, then base_eval, then the
// full evaluation. The first report therefore points at the lowest layer that differs.
void check_evaluation_symmetry(config& conf, const std::string& fen) {
  const std::string twin_fen = mirror_fen(fen);
  const position p = parse_fen_or_abort(conf.chess960, fen);
  const position twin = parse_fen_or_abort(conf.chess960, twin_fen);
  if (p.material[white] != twin.material[black] || p.material[black] != twin.material[white]) {
    std::ostringstream values;
    values << p.material[white] << ' ' << p.material[black] << ' ' << twin.material[white] << ' '
           << twin.material[black];
    report_asymmetry("Material not symmetric: ", values.str(), fen, twin_fen);
  }
  if (p.base_eval != -twin.base_eval) {
    std::ostringstream values;
    values << p.base_eval << ' ' << twin.base_eval;
    report_asymmetry("Base evaluation not symmetric: ", values.str(), fen, twin_fen);
  }
  const std::int16_t value = evaluate_uncached(p);
  const std::int16_t twin_value = evaluate_uncached(twin);
  // Equality, not negation as for base_eval: evaluate answers from the side to move's view, and
  // the twin has the other side to move.
  if (value != twin_value) {
    // Both breakdowns are printed so that the differing term can be read off. Each report clears
    // the shared rows before filling them and returns a finished string, so the second cannot
    // disturb the first.
    std::cerr << "Evaluation not symmetric: " << value << ' ' << twin_value << "\nFen: " << fen << '\n'
              << report_uncached(p) << "Flipped: " << twin_fen << '\n'
              << report_uncached(twin) << std::flush;
    std::abort();
  }
}

void test_lazy_evaluation(config& conf) {
  begin_test("lazy evaluation");
  int max_difference = 0;
  for (const std::string& fen : read_test_lines(conf, "test/testpositions.txt")) {
    const position p = parse_fen_or_abort(conf.chess960, fen);
    // A known ending is valued by its rule (a won pawn ending is worth 24000 and more), not by
    // positional terms: there is no lazy value to compare it with.
    std::int16_t endgame_value = 0;
    if (endgame_evaluation(p, endgame_value)) continue;
    // base_eval is in white's view, evaluate in the mover's, so the sign is aligned before the two
    // are compared.
    const score base = p.side_to_move == white ? p.base_eval : -p.base_eval;
    const int basic = scale(base, game_phase(p));
    // The full value has also been through adjust_drawish, which the basic one has not. A basic
    // 300 that is cut to 0 as drawish counts as a difference of 300.
    const int full = evaluate_uncached(p);
    const int difference = full > basic ? full - basic : basic - full;
    // A difference of 980 still passes and 981 aborts.
    if (difference >= 981) {
      std::cerr << "Bug in lazy evaluation, full evaluation differs too much from basic evaluation:\n"
                << "Position:   " << fen << "\nCurrent:    " << basic << "\nFull:       " << full
                << "\nDifference: " << difference << std::endl;
      std::abort();
    }
    if (difference > max_difference) max_difference = difference;
  }
  std::cout << "Max positional score difference: " << max_difference << std::endl;
  test_passed();
}

}  // namespace varnik
