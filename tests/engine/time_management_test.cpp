/*
 * Pins the clock arithmetic of the engine to worked numbers, with no real clock running: the
 * inputs are plain durations and counts. Four rules are covered: how many moves the clock must
 * last, what a finished move leaves as saved time and move overhead, how much extra time a changed
 * best move earns, and when another iteration is no longer worth starting. Only update_saved_time
 * writes through its arguments and to a log; the others are checked by their return value alone.
 */
#include "engine/time_management.h"

#include <gtest/gtest.h>

#include <sstream>

namespace varnik {
namespace {

duration ms(std::uint64_t n) { return duration::milliseconds(n); }

// Without increment and control a long game is taken to go on as long again as it has, so that
// its clock lasts; with either, the usual estimate and the moves to the control hold.
TEST(time_rules, moves_a_clock_must_last) {
  // The third argument counts half-moves: 100 of them are 50 moves, which beats the estimate of
  // 20. At 0 the estimate of 40 stands, and a control 30 moves away does not raise 20.
  EXPECT_EQ(moves_to_last(40, 0, 0, false), 40);
  EXPECT_EQ(moves_to_last(20, 0, 100, false), 50);
  EXPECT_EQ(moves_to_last(20, 0, 100, true), 20);
  EXPECT_EQ(moves_to_last(20, 5, 100, false), 5);
  EXPECT_EQ(moves_to_last(20, 30, 100, false), 20);
}

struct after_move_case {
  const char* name;
  duration limit;
  duration elapsed;
  duration extra;
  duration expected_saved;
  duration expected_overhead;
  bool logged;
};

TEST(time_bookkeeping, saved_time_and_move_overhead) {
  // The first row keeps half of what was left: (4000 - 1000) / 2 = 1500. In the second the overrun
  // beyond the extra, 2300 - 2000 - 100 = 200, exceeds the overhead of 50 and replaces it.
  const after_move_case cases[] = {
      {"a quarter of the limit", ms(4000), ms(1000), {}, ms(1500), ms(50), false},
      {"over the limit by more than the extra", ms(2000), ms(2300), ms(100), {}, ms(200), true},
      {"over the limit but within the extra", ms(2000), ms(2300), ms(400), {}, ms(50), false},
      {"overhead never shrinks", ms(2000), ms(2020), {}, {}, ms(50), false},
      {"infinite limit", duration::infinity(), ms(100), {}, {}, ms(50), false},
      {"negative elapsed", ms(2000), -ms(100), {}, {}, ms(50), false},
  };
  for (const auto& c : cases) {
    // A value no row expects, so that a row expecting zero shows that the old saved time was
    // overwritten.
    duration saved = ms(777);
    duration overhead = ms(50);
    std::ostringstream log;
    update_saved_time(c.limit, c.elapsed, c.extra, saved, overhead, log);
    EXPECT_EQ(saved, c.expected_saved) << c.name;
    EXPECT_EQ(overhead, c.expected_overhead) << c.name;
    EXPECT_EQ(!log.str().empty(), c.logged) << c.name;
  }
  duration saved, overhead = ms(50);
  std::ostringstream log;
  update_saved_time(ms(2000), ms(2300), ms(100), saved, overhead, log);
  EXPECT_EQ(log.str(), "Updating move overhead from 50 ms to 200 ms \n");
}

}  // namespace
}  // namespace varnik

namespace varnik {
namespace {

// The grant is a third of the limit, 3000 / 3 = 1000, cut to what the deadline leaves: 3500 - 3000
// = 500.
TEST(driver_time_rules, extra_time_when_the_best_move_changes) {
  const duration inf = duration::infinity();
  struct extra_case {
    const char* name;
    duration limit;
    duration deadline;
    duration working;
    int iteration;
    duration elapsed;
    duration expected;
  } const cases[] = {
      {"iteration 4 gets nothing", ms(3000), ms(10000), ms(3000), 4, ms(1000), {}},
      {"below one second gets nothing", ms(900), ms(10000), ms(900), 5, ms(500), {}},
      {"a third of the limit", ms(3000), ms(10000), ms(3000), 5, ms(1000), ms(1000)},
      {"capped by the deadline", ms(3000), ms(3500), ms(3000), 6, ms(1000), ms(500)},
      {"no room before the deadline", ms(3000), ms(3000), ms(3000), 6, ms(1000), {}},
      {"too early in the move", ms(3000), ms(10000), ms(3000), 6, ms(200), {}},
      {"no deadline", ms(3000), inf, ms(3000), 7, ms(2000), ms(1000)},
      {"only a deadline", inf, ms(3000), ms(3000), 7, ms(2000), {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pv_change_extra_time(c.limit, c.deadline, c.working, c.iteration, c.elapsed), c.expected) << c.name;
}

TEST(driver_time_rules, three_fifths_rule) {
  EXPECT_FALSE(too_late_for_next_iteration(ms(1000), ms(1000), ms(600)));
  EXPECT_TRUE(too_late_for_next_iteration(ms(1000), ms(1000), ms(601)));
  // The second duration is the base: three fifths of 1500 are 900, so 901 is too late. An infinite
  // limit switches the rule off, even at 900 of 1000.
  EXPECT_TRUE(too_late_for_next_iteration(ms(1000), ms(1500), ms(901)));
  EXPECT_FALSE(too_late_for_next_iteration(duration::infinity(), ms(1000), ms(900)));
}

}  // namespace
}  // namespace varnik
