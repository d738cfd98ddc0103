#pragma once
// Start-up tables and positions for the evaluation tests.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "chess/attacks.h"
#include "chess/fen.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"
#include "eval/pst.h"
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
  if (!parse_fen(conf, fen, p, &error)) ADD_FAILURE() << "FEN rejected: " << fen << ": " << error;
  return p;
}

}  // namespace varnik::testing_support
