#pragma once
// Start-up tables that the chess model's tests need, filled once per test program.
#include <mutex>

#include "chess/attacks.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"

namespace varnik::testing_support {

inline void init_chess_tables() {
  static std::once_flag once;
  std::call_once(once, [] {
    init_magic_tables();
    init_pst();
    init_eval_values();
    zobrist_init();
  });
}

}  // namespace varnik::testing_support
