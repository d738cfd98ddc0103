#pragma once
// Start-up tables and positions for the evaluation tests.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "chess/attacks.h"
#include "chess/fen.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "eval/eval_info.h"
#include "eval/eval_values.h"
#include "eval/full_evaluation.h"
#include "eval/pawn_structure_hash_table.h"
#include "eval/report_rows.h"
#include "shell/config.h"

namespace varnik::testing_support {

inline void init_eval_tables() {
  static const bool done = [] {
    init_pst();
    init_eval_values();
    return true;
  }();
  (void)done;
}

inline void init_all_tables() {
  static const bool done = [] {
    init_magic_tables();
    init_eval_tables();
    zobrist_init();
    return true;
  }();
  (void)done;
}

// A position from a FEN that must parse; a failure is reported through the test.
inline position from_fen(std::string_view fen) {
  init_all_tables();
  static const config conf;
  position p;
  std::string error;
  if (!parse_fen(conf.chess960, fen, p, &error)) ADD_FAILURE() << "FEN rejected: " << fen << ": " << error;
  return p;
}

// The explaining evaluation of a position: every report row and the work record.
struct explained {
  score rows[report_row_count][2];
  eval_info info;

  score term(report_row row, color c) const { return rows[row][c]; }
};

inline explained explain(const position& p) {
  pawn_structure_hash_table_stats counts;  // no table: computed from scratch every time
  explained result{};
  clear_report_rows();
  full_evaluation<true>({nullptr, counts}, p, result.info);
  for (int row = 0; row < report_row_count; ++row) {
    result.rows[row][white] = report_rows[row][white];
    result.rows[row][black] = report_rows[row][black];
  }
  return result;
}

inline explained explain(std::string_view fen) { return explain(from_fen(fen)); }

}  // namespace varnik::testing_support
