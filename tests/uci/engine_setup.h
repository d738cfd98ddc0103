#pragma once
// The global tables every position and search needs, filled once per test program.
#include "tests/chess/chess_tables.h"

namespace varnik::uci::testing {

inline void init_tables_once() { testing_support::init_chess_tables(); }

}  // namespace varnik::uci::testing
