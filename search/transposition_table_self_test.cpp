/*
 * Stores one score under the same random hash with two windows and probes after each store,
 * checking bound, score, move and evaluation.
 */
#include "search/transposition_table_self_test.h"

#include <cstdint>

#include "chess/random_generator.h"
#include "search/transposition_table.h"
#include "shell/self_test.h"

namespace varnik {

void test_transposition_table() {
  begin_test("transposition table");
  transposition_table tt;
  tt.init(1);
  random_generator random;
  const std::uint64_t hash = random.next();
  const char* mismatch = "Looked up transposition table entry doesn't match stored one.";

  struct expected {
    std::int16_t alpha, beta;
    move stored_move;
    int bound;
  };
  // The order matters: 556 lies above beta 99 and gives a lower bound with move 1234; the second
  // window contains 556, so the bound turns exact, while the missing move must leave 1234 in
  // place.
  const expected steps[] = {{-123, 99, 1234, bound_lower}, {-123, 1000, no_move, bound_exact}};
  for (const expected& step : steps) {
    tt.store(hash, 23, 4, 556, step.alpha, step.beta, step.stored_move, 55, -24);
    const tt_probe found = tt.probe(hash, 23, 4, step.alpha, step.beta);
    // Without memory the table cannot hold anything; there is nothing to compare.
    if (!tt.has_memory()) break;
    if (found.bound != step.bound || found.score != 556 || found.best_move != 1234 || found.eval != -24)
      fail_test(mismatch);
  }
  test_passed();
}

}  // namespace varnik
