#pragma once
// Shared set-up of the search tests: global tables filled once, positions from FEN, and a
// context wired to its own small tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chess/attacks.h"
#include "chess/fen.h"
#include "chess/position.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"
#include "search/context.h"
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

}  // namespace varnik::testing_support
