#pragma once
// Start-up tables the evaluation tests need, filled once per test program.
#include "chess/attacks.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"
#include "eval/pst.h"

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

}  // namespace varnik::testing_support
