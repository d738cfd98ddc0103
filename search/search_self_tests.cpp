/*
 * Runs the same fixed-depth search on several threads at once and compares the node counts. Every
 * thread builds its own configuration, history, manager and tables, so state leaking between the
 * searches can show up as a differing count. All threads are spawned before the first join, which
 * lets the searches overlap.
 */
#include "search/search_self_tests.h"

#include <array>
#include <cstdint>
#include <memory>

#include "chess/position.h"
#include "platform/thread.h"
#include "platform/timestamp.h"
#include "search/calc_manager.h"
#include "search/seen_positions.h"
#include "search/statistics.h"
#include "shell/config.h"
#include "shell/self_test.h"

namespace varnik {

namespace {

constexpr int isolation_thread_count = 10;
constexpr int isolation_depth = 13;

class context_isolation_test_thread final : public thread {
 public:
  // Joins here because run() writes nodes, which no longer exists once a base class destructor
  // runs.
  ~context_isolation_test_thread() override { join(); }

  void run() override {
    config conf;
    // With helper threads the timing between them could change the node count from run to run.
    conf.thread_count = 1;
    const position start;
    seen_positions seen;
    seen.reset(start.hash);
    null_new_best_move_callback callback;
    calc_manager manager(conf);
    manager.table().init(1);
    manager.pawn_table().set_size(1, true);
    search_request request = request_with_settings(conf);
    request.depth_limit = isolation_depth;
    manager.calc(request, start, seen, callback);
    nodes = manager.stats().total_full_width() + manager.stats().total_quiescence();
  }

  std::uint64_t nodes = 0;
};

}  // namespace

void test_context_isolation() {
  begin_test("context isolation");
  std::array<std::unique_ptr<context_isolation_test_thread>, isolation_thread_count> threads;
  for (auto& t : threads) {
    t = std::make_unique<context_isolation_test_thread>();
    t->spawn();
  }
  for (auto& t : threads) t->join();
  for (const auto& t : threads)
    if (t->nodes != threads[0]->nodes) fail_test("Contexts are not isolated, different node counts");
  test_passed();
}

}  // namespace varnik
