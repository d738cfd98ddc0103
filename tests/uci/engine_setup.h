#pragma once
// The global tables every position and search needs, filled once per test program.
#include "chess/attacks.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"
#include "eval/pst.h"

namespace varnik::uci::testing {

inline void init_tables_once() {
  static const bool done = [] {
    init_magic_tables();
    init_pst();
    init_eval_values();
    zobrist_init();
    return true;
  }();
  (void)done;
}

}  // namespace varnik::uci::testing
