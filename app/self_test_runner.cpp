#include "app/self_test_runner.h"

#include <iostream>

#include "chess/chess_self_tests.h"
#include "chess/fen.h"
#include "eval/eval_self_tests.h"
#include "movegen/movegen_self_tests.h"
#include "movegen/notation_self_tests.h"
#include "movegen/see_self_test.h"
#include "platform/platform_self_tests.h"
#include "search/search_self_tests.h"
#include "search/transposition_table_self_test.h"
#include "shell/config.h"
#include "shell/self_test.h"

namespace varnik {

namespace {

// Test 12, without a heading: every test position against its colour-flipped twin,
// then the quiet checking-move generator on it.
void check_test_positions(config& conf) {
  for (const std::string& fen : read_test_lines(conf, "test/testpositions.txt")) {
    check_evaluation_symmetry(conf, fen);  // 12a
    check_quiet_check_generation(parse_fen_or_abort(conf.chess960, fen), fen);  // 12b
  }
}

}  // namespace

void run_self_tests(const std::string& program_dir) {
  self_test_popcount();  // 1: "popcount"
  self_test_bitscan();  // 2: "bitscan"
  check_time_classes();  // 3: "time classes"

  // The tests' own configuration: defaults only, whatever the command line said.
  config conf;
  conf.program_dir = program_dir;

  test_static_exchange_evaluation(conf);  // 4: "static exchange evaluation"
  test_disambiguations(conf);  // 5: "disambiguations"
  test_game_phase_scaling();  // 6: "checking smoothness of game phase scaling"
  test_eval_values();  // 7: "evaluation"
  test_endgame_evaluation(conf);  // 8: "endgame evaluation"
  test_transposition_table();  // 9: "transposition table"
  test_pst_symmetry();  // 10: "pst symmetry"
  self_test_fen_validation(conf);  // 11: "fen validation"
  check_test_positions(conf);  // 12: no heading
  test_move_generation(conf);  // 13: "move generation"
  test_move_legality(conf);  // 14: "move legality test"
  self_test_zobrist_hashing(conf);  // 15: "zobrist hashing"
  test_lazy_evaluation(conf);  // 16: "lazy evaluation"
  check_condition_wait();  // 17: "condition wait"
  test_context_isolation();  // 18: "context isolation"
  test_perft(conf);  // 19: "perft"

  std::cerr << "Self test passed" << std::endl;
}

}  // namespace varnik
