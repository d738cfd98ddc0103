#pragma once
// Shared set-up of the search tests: global tables filled once, positions from FEN, and a
// context wired to its own small tables.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chess/attacks.h"
#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/position.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"
#include "movegen/move_parser.h"
#include "search/calc_manager.h"
#include "search/context.h"
#include "search/search_request.h"
#include "search/seen_positions.h"
#include "search/statistics.h"
#include "shell/config.h"
#include "tests/chess/chess_tables.h"

namespace varnik::testing_support {

inline void init_tables_once() { init_chess_tables(); }

inline position from_fen(const std::string& fen) {
  init_tables_once();
  config conf;
  position p;
  std::string error;
  EXPECT_TRUE(parse_fen(conf.chess960, fen, p, &error)) << fen << ": " << error;
  return p;
}

// One search thread's state over its own 4 MiB table.
struct search_bench {
  search_bench() {
    init_tables_once();
    tt.init(4);
    pawn_tt.set_size(1, true);
  }
  transposition_table tt;
  pawn_structure_hash_table pawn_tt;
  node_statistics stats;
  std::unique_ptr<context> ctx = std::make_unique<context>(&tt, &pawn_tt, &stats);
};

// A driver with one search thread and small tables, as the driver tests use it.
struct small_driver {
  small_driver() {
    testing_support::init_tables_once();
    conf.thread_count = 1;
    manager.table().init(4);
    manager.pawn_table().set_size(1, true);
  }

  // An untimed request for the depth, starting now.
  search_request request(int depth) {
    search_request r = request_with_settings(conf);
    r.depth = depth;
    return r;
  }
  search_request timed(duration limit, duration deadline) {
    search_request r = request(0);
    r.time_limit = limit;
    r.deadline = deadline;
    return r;
  }
  calc_result run(const position& p, const search_request& r, new_best_move_callback_base& callback) {
    seen_positions seen;
    seen.reset(p.hash);
    return manager.calc(r, p, seen, callback);
  }
  calc_result run(const position& p, int depth, new_best_move_callback_base& callback) {
    return run(p, request(depth), callback);
  }

  config conf;
  calc_manager manager{conf};
};

// The moves of a text (SAN or coordinates, between blanks), each read in the position the ones
// before it reach from root.
inline std::vector<move> moves_of(const position& root, const std::string& text) {
  std::istringstream tokens(text);
  std::vector<move> parsed;
  position walk = root;
  for (std::string token; tokens >> token;) {
    move m = no_move;
    std::string error;
    EXPECT_TRUE(parse_move(walk, token, m, error)) << token << ": " << error;
    parsed.push_back(m);
    apply_move(walk, m);
  }
  return parsed;
}

}  // namespace varnik::testing_support
