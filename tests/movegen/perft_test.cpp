#include "movegen/perft.h"

#include <gtest/gtest.h>

#include "chess/fen.h"
#include "movegen/movegen_self_tests.h"
#include "shell/config.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

class Perft : public testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::init_chess_tables(); }

  static std::uint64_t count(perft_mode mode, const position& p, unsigned depth) {
    perft_stack stack;
    std::uint64_t counter = 0;
    if (mode == perft_mode::split) perft_count<perft_mode::split>(stack, depth, p, counter);
    else perft_count<perft_mode::all>(stack, depth, p, counter);
    return counter;
  }
};

// Each suite position in both variants, to the deepest listed depth whose count stays small.
TEST_F(Perft, SuiteAtShallowDepths) {
  const config conf;
  for (const perft_case& entry : perft_suite()) {
    const position p = parse_fen_or_abort(conf, entry.fen);
    for (unsigned depth = 1; depth <= entry.expected.size() && entry.expected[depth - 1] <= 200000; ++depth) {
      SCOPED_TRACE(std::string(entry.fen) + " depth " + std::to_string(depth));
      EXPECT_EQ(count(perft_mode::all, p, depth), entry.expected[depth - 1]);
      EXPECT_EQ(count(perft_mode::split, p, depth), entry.expected[depth - 1]);
    }
  }
}

}  // namespace
}  // namespace varnik
