// A search stopped before its first iteration (a "stop" right after "go") still answers with a
// move of its own root: nothing a helper thread found in the previous search may leak into it.
#include <gtest/gtest.h>

#include "chess/make_move.h"
#include "chess/notation.h"
#include "movegen/check_map.h"
#include "movegen/movegen.h"
#include "search/calc_manager.h"
#include "search/seen_positions.h"
#include "tests/search/search_support.h"

namespace varnik {
namespace {

using testing_support::from_fen;

bool legal_in(const position& p, move m) {
  move_info moves[move_list_capacity];
  move_info* end = moves;
  calculate_moves(p, calculate_check_map(p), end);
  for (const move_info* i = moves; i != end; ++i)
    if (i->m == m) return true;
  return false;
}

calc_result search(calc_manager& manager, unsigned threads, const position& p, int depth,
                   duration limit = duration::infinity()) {
  seen_positions seen;
  seen.reset(p.hash);
  null_new_best_move_callback quiet;
  ::testing::internal::CaptureStderr();
  search_request request;
  if (depth > 0) request.depth_limit = depth;
  request.time_limit = limit;
  request.threads = threads;
  const calc_result result = manager.calc(request, p, seen, quiet);
  ::testing::internal::GetCapturedStderr();
  return result;
}

TEST(AbortedStart, AnswersWithAMoveOfItsOwnRoot) {
  testing_support::init_tables_once();
  const position first = from_fen("r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10");
  for (const unsigned threads : {2u, 4u}) {
    config conf;
    conf.thread_count = threads;
    calc_manager manager(conf);
    manager.table().init(4);
    manager.pawn_table().set_size(1, true);
    for (int round = 0; round < 3; ++round) {
      // A search ended by its clock leaves the helpers with finished iterations deeper than one.
      const calc_result previous = search(manager, threads, first, 0, duration::milliseconds(30));
      ASSERT_TRUE(legal_in(first, previous.best_move));
      position next = first;
      apply_move(next, previous.best_move);

      // The stop arrives between the hand-over and the first iteration.
      manager.abort();
      const calc_result stopped = search(manager, threads, next, 5);
      manager.clear_abort();
      SCOPED_TRACE("threads " + std::to_string(threads) + ", round " + std::to_string(round));
      ASSERT_TRUE(legal_in(next, stopped.best_move)) << "best " << move_to_long(first, stopped.best_move, false)
                                                     << ", previous " << move_to_long(first, previous.best_move, false);
      if (stopped.ponder_move != no_move) {
        position after = next;
        apply_move(after, stopped.best_move);
        EXPECT_TRUE(legal_in(after, stopped.ponder_move));
      }
    }
  }
}

}  // namespace
}  // namespace varnik
