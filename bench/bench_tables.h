#pragma once
// The start-up tables every benchmark needs, filled once per program.
#include "chess/attacks.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"

namespace varnik::bench_support {

inline void init_tables() {
  static const bool done = [] {
    init_magic_tables();
    init_pst();
    init_eval_values();
    zobrist_init();
    return true;
  }();
  (void)done;
}

}  // namespace varnik::bench_support
