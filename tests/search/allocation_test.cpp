// Nothing may be allocated while the search runs: every allocation made on the main search
// thread (the caller of calc) between its first searched report and its last one is counted.
// (After the search the same thread writes the statistics report, which may allocate.)
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "search/calc_manager.h"
#include "search/mate_line.h"
#include "search/root_moves.h"
#include "search/seen_positions.h"
#include "search/statistics.h"
#include "tablebase/tablebases.h"
#include "tests/search/search_support.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<pthread_t> counted_thread{};
std::atomic<long> allocations{0};
// Second mode: every thread but the driver's (the calling thread) is counted.
std::atomic<bool> counting_others{false};
std::atomic<pthread_t> driver_thread{};
std::atomic<long> other_allocations{0};

void note_allocation() {
  if (counting.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), counted_thread.load()))
    allocations.fetch_add(1);
  if (counting_others.load(std::memory_order_relaxed) && !pthread_equal(pthread_self(), driver_thread.load()))
    other_allocations.fetch_add(1);
}

}  // namespace

// The replacements below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  note_allocation();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace varnik {
namespace {

// Starts counting on the thread that reports the first searched line, the main search thread, and
// notes the count at every later report.
class arming_callback : public new_best_move_callback_base {
 public:
  void on_new_best_move(unsigned, const position&, int, int, std::int16_t, std::uint64_t nodes, duration,
                        const move*) override {
    if (nodes != 0 && !counting.load()) {
      counted_thread.store(pthread_self());
      counting.store(true);
    }
    at_last_report = allocations.load();
    ++reports;
  }
  int reports = 0;
  long at_last_report = 0;
};

TEST(search_memory, nothing_is_allocated_during_a_search) {
  testing_support::init_tables_once();
  config conf;
  conf.thread_count = 1;
  const position p = testing_support::from_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  seen_positions seen;
  seen.reset(p.hash);
  arming_callback callback;
  calc_manager manager(conf);
  manager.table().init(4);
  manager.pawn_table().set_size(1, true);
  ::testing::internal::CaptureStderr();
  search_request request = request_with_settings(conf);
  request.depth = 5;
  manager.calc(request, p, seen, callback);
  ::testing::internal::GetCapturedStderr();
  counting.store(false);
  EXPECT_GT(callback.reports, 2);
  EXPECT_EQ(callback.at_last_report, 0);
}

// The helpers' contexts are built when the pool grows; the searches themselves allocate nothing
// on any search thread.
TEST(search_memory, helper_threads_allocate_nothing_during_a_search) {
  testing_support::init_tables_once();
  config conf;
  conf.thread_count = 4;
  const position p = testing_support::from_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  seen_positions seen;
  seen.reset(p.hash);
  null_new_best_move_callback callback;
  calc_manager manager(conf);
  manager.table().init(4);
  manager.pawn_table().set_size(1, true);
  ::testing::internal::CaptureStderr();
  search_request request = request_with_settings(conf);
  request.depth = 3;
  manager.calc(request, p, seen, callback);
  driver_thread.store(pthread_self());
  counting_others.store(true);
  request.depth = 6;
  manager.calc(request, p, seen, callback);
  counting_others.store(false);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(other_allocations.load(), 0);
}

// With endgame tables: once a search has opened the files it needs (the first probe of a file maps
// it), probing allocates nothing either.
TEST(search_memory, probing_the_tables_allocates_nothing) {
  testing_support::init_tables_once();
  tb::tablebases tables;
  ASSERT_GT(tables.load(VARNIK_SOURCE_DIR "/testdata/syzygy", nullptr).wdl_tables, 0);
  config conf;
  conf.thread_count = 1;
  const position p = testing_support::from_fen("8/8/8/4k3/8/2R5/8/K6r w - - 0 1");
  seen_positions seen;
  seen.reset(p.hash);
  calc_manager manager(conf);
  manager.table().init(4);
  manager.pawn_table().set_size(1, true);
  ::testing::internal::CaptureStderr();
  search_request request = request_with_settings(conf);
  request.tablebases.tables = &tables;
  request.depth = 8;
  null_new_best_move_callback warm_up;
  manager.calc(request, p, seen, warm_up);
  manager.clear_tables();
  allocations.store(0);  // what the earlier searches' reports allocated after their last line
  arming_callback callback;
  const calc_result result = manager.calc(request, p, seen, callback);
  ::testing::internal::GetCapturedStderr();
  counting.store(false);
  EXPECT_GT(result.tbhits, 0u);
  EXPECT_GT(callback.reports, 2);
  EXPECT_EQ(callback.at_last_report, 0);
}

// The engine completes a line with a mate score on the main search thread, while the search runs.
TEST(search_memory, completing_a_mate_line_allocates_nothing) {
  const position p = testing_support::from_fen("6k1/2p3P1/2b1p2p/8/8/1P2P2P/6q1/5K2 w - - 6 45");
  move line[max_pv_length] = {testing_support::moves_of(p, "f1e1")[0]};
  const transposition_table no_table;
  const long before = allocations.load();
  counted_thread.store(pthread_self());
  counting.store(true);
  const bool completed = complete_mate_line(no_table, p, line, 4);
  counting.store(false);
  EXPECT_TRUE(completed);
  EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
}  // namespace varnik
