#include "search/time_management.h"

#include <gtest/gtest.h>

#include <sstream>

#include "search/search_request.h"

namespace varnik {
namespace {

duration ms(std::uint64_t n) { return duration::milliseconds(n); }
duration us(std::int64_t n) { return duration::microseconds(n); }

// The clocks of a "go", in the order the cases give them.
struct go_clock {
  duration wtime;
  duration btime;
  duration winc;
  duration binc;
  duration movetime;
  int movestogo = 0;
};

search_request request_of(const go_clock& clock) {
  search_request r;
  r.wtime = clock.wtime;
  r.btime = clock.btime;
  r.winc = clock.winc;
  r.binc = clock.binc;
  r.movetime = clock.movetime;
  r.movestogo = clock.movestogo;
  return r;
}

struct uci_case {
  const char* name;
  go_clock times;
  bool white_to_move;
  int plies;
  duration saved_before;
  duration expected_limit;
  duration expected_deadline;
};

// With the default overhead of 50 ms: the deadline keeps 50 ms and a thirty-second of the clock
// (at most half of it); the share divides the clock less 50 ms (at most half of it).
TEST(uci_time_keeper, limits_and_deadlines) {
  const uci_case cases[] = {
      {"one minute each at the start", {ms(60000), ms(60000), {}, {}, {}, 0}, true, 0, {}, us(1498750), ms(58075)},
      {"moves to go 10", {ms(60000), ms(90000), {}, {}, {}, 10}, true, 0, {}, ms(5995), ms(58075)},
      {"black's clock", {ms(60000), ms(90000), {}, {}, {}, 0}, false, 1, {}, us(2248750), us(87137500)},
      {"moves to go above the estimate", {ms(60000), ms(60000), {}, {}, {}, 50}, true, 0, {}, us(1498750),
       ms(58075)},
      {"moves to go 1 stops at the deadline", {ms(1000), ms(1000), {}, {}, {}, 1}, true, 0, {}, us(918750),
       us(918750)},
      {"late game with an increment keeps 20 moves", {ms(20000), ms(20000), ms(1), {}, {}, 0}, true, 100, {},
       us(998500), ms(19325)},
      {"a long game without increment lasts as long again", {ms(20000), ms(20000), {}, {}, {}, 0}, true, 100, {},
       ms(399), ms(19325)},
      {"increment added", {ms(60000), ms(60000), ms(2000), {}, {}, 0}, true, 0, {}, us(3498750), ms(58075)},
      {"one second and 10 ms", {ms(1000), ms(1000), ms(10), {}, {}, 0}, true, 0, {}, us(33750), us(918750)},
      {"increment not added past the deadline", {ms(1000), ms(1000), ms(2000), {}, {}, 0}, true, 0, {}, us(23750),
       us(918750)},
      {"saved time granted", {ms(60000), ms(60000), {}, {}, {}, 0}, true, 0, ms(1000), us(2473750), ms(58075)},
      {"saved time above the clock dropped", {ms(500), ms(500), {}, {}, {}, 0}, true, 0, ms(1000), us(11250),
       us(434375)},
      // Below the overhead no time is spent that the increment does not bring back: the clock
      // grows back instead of running out.
      {"clock below the overhead", {ms(30), ms(30), {}, {}, {}, 0}, true, 0, {}, duration(), ms(15)},
      {"one millisecond", {ms(1), ms(1), {}, {}, {}, 0}, true, 0, {}, duration(), us(500)},
      {"two milliseconds and an increment of 3", {ms(2), ms(5000), ms(3), ms(3), {}, 0}, true, 0, {}, duration(),
       ms(1)},
      {"increment kept while the clock is short", {ms(40), ms(40), ms(10), {}, {}, 0}, true, 0, {}, duration(),
       ms(20)},
      {"increment spent down to the overhead", {ms(60), ms(60), ms(10), {}, {}, 0}, true, 0, {}, us(10750), ms(30)},
      {"no clock", {duration::infinity(), duration::infinity(), {}, {}, {}, 0}, true, 0, {}, duration::infinity(),
       duration::infinity()},
  };
  for (const auto& c : cases) {
    uci_time_keeper keeper;
    keeper.saved = c.saved_before;
    keeper.compute_limit(request_of(c.times), c.white_to_move, c.plies);
    EXPECT_EQ(keeper.budget.time_limit, c.expected_limit) << c.name << ": " << keeper.budget.time_limit.ticks();
    EXPECT_EQ(keeper.budget.deadline, c.expected_deadline) << c.name << ": " << keeper.budget.deadline.ticks();
    EXPECT_LE(working_limit(keeper.budget), keeper.budget.deadline) << c.name;
  }
}

// "movetime" means that time: the search runs to the deadline, the move time less the overhead
// (at most half of it), with no time limit that could stop it earlier.
TEST(uci_time_keeper, movetime_runs_to_its_deadline_and_keeps_the_clock) {
  const struct {
    duration movetime;
    duration overhead;
    duration expected_deadline;
  } cases[] = {
      {ms(1000), ms(50), ms(950)},
      {ms(100), ms(10), ms(90)},
      {ms(60), ms(50), ms(30)},
      {ms(1000), duration(), ms(1000)},
  };
  for (const auto& c : cases) {
    uci_time_keeper keeper;
    keeper.remaining = ms(7000);
    keeper.internal_overhead = c.overhead;
    search_request times;
    times.movetime = c.movetime;
    keeper.compute_limit(times, true, 0);
    EXPECT_TRUE(keeper.budget.time_limit.is_infinity());
    EXPECT_EQ(keeper.budget.deadline, c.expected_deadline) << c.movetime.milliseconds();
    EXPECT_EQ(working_limit(keeper.budget), c.expected_deadline);
    EXPECT_EQ(keeper.remaining, ms(7000));
  }
}

// What a GUI's clock loses beyond the engine's own measure is learned from the reports and paid
// on every move: the limit drops by it, and the deadline keeps it back.
TEST(uci_time_keeper, the_lag_of_every_move_is_learned_from_the_clock_reports) {
  uci_time_keeper keeper;
  std::ostringstream log;
  const go_clock first{ms(10000), ms(10000), {}, {}, {}, 0};
  keeper.compute_limit(request_of(first), true, 0);
  EXPECT_EQ(keeper.budget.time_limit, us(248750));  // 9950 ms over 40 moves
  keeper.after_move(ms(200), {}, log);  // the engine measured 200 ms ...
  keeper.saved = duration();
  keeper.compute_limit(request_of({ms(9796), ms(10000), {}, {}, {}, 0}), true, 2);  // ... the GUI 204 ms
  EXPECT_EQ(keeper.lag.per_move(), ms(4));
  EXPECT_EQ(keeper.budget.time_limit, us(245897));  // 9746 ms over 39 moves, less 4 ms
  EXPECT_EQ(keeper.budget.deadline, us(9435875));   // 9796 ms less 50 ms, 4 ms and a thirty-second

  // A report far from what was expected (another game, a clock set anew) teaches nothing.
  keeper.after_move(ms(200), {}, log);
  keeper.compute_limit(request_of({ms(60000), ms(60000), {}, {}, {}, 0}), true, 0);
  EXPECT_EQ(keeper.lag.per_move(), ms(4));
  // A clock that ran fast teaches no negative lag.
  clock_lag fast;
  fast.expect(ms(1000));
  fast.learn(ms(1010), ms(500));
  EXPECT_EQ(fast.per_move(), duration());
}

// Without increment and control a long game is taken to go on as long again as it has, so that
// its clock lasts; with either, the usual estimate and the moves to the control hold.
TEST(time_rules, moves_a_clock_must_last) {
  EXPECT_EQ(moves_to_last(40, 0, 0, false), 40);
  EXPECT_EQ(moves_to_last(20, 0, 100, false), 50);
  EXPECT_EQ(moves_to_last(20, 0, 100, true), 20);
  EXPECT_EQ(moves_to_last(20, 5, 100, false), 5);
  EXPECT_EQ(moves_to_last(20, 30, 100, false), 20);
}

TEST(uci_time_keeper, the_move_overhead_is_where_the_clock_rules_start) {
  uci_time_keeper keeper;
  keeper.internal_overhead = ms(10);
  keeper.compute_limit(request_of({ms(1000), ms(1000), ms(10), ms(10), {}, 0}), true, 0);
  EXPECT_EQ(keeper.budget.time_limit, us(34750));  // 990 ms over 40 moves, and the increment
  EXPECT_EQ(keeper.budget.deadline, us(958750));   // 1000 ms less 10 ms and a thirty-second
}

// Time spent before the search comes off both clocks and the move time, and the search's clock
// starts after it; a move time stays given, however little is left of it.
TEST(search_request, restarting_the_clock_charges_the_time_spent) {
  search_request r;
  r.start = timestamp::from_microseconds(1000000);
  r.wtime = ms(1000);
  r.btime = ms(100);
  r.movetime = ms(150);
  restart_clock(r, timestamp::from_microseconds(1000000 + 200000));
  EXPECT_EQ(r.start, timestamp::from_microseconds(1200000));
  EXPECT_EQ(r.wtime, ms(800));
  EXPECT_EQ(r.btime, duration());
  EXPECT_EQ(r.movetime, us(1));

  search_request untimed;
  untimed.start = timestamp::from_microseconds(0);
  restart_clock(untimed, timestamp::from_microseconds(500));
  EXPECT_TRUE(untimed.wtime.is_infinity());
  EXPECT_TRUE(untimed.movetime.empty());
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

TEST(time_bookkeeping, saved_time_and_internal_overhead) {
  const after_move_case cases[] = {
      {"a quarter of the limit", ms(4000), ms(1000), {}, ms(1500), ms(50), false},
      {"over the limit by more than the extra", ms(2000), ms(2300), ms(100), {}, ms(200), true},
      {"over the limit but within the extra", ms(2000), ms(2300), ms(400), {}, ms(50), false},
      {"overhead never shrinks", ms(2000), ms(2020), {}, {}, ms(50), false},
      {"infinite limit", duration::infinity(), ms(100), {}, {}, ms(50), false},
      {"negative elapsed", ms(2000), -ms(100), {}, {}, ms(50), false},
  };
  for (const auto& c : cases) {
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
  EXPECT_EQ(log.str(), "Updating internal overhead from 50 ms to 200 ms \n");
}

TEST(uci_time_keeper, after_move_reduces_the_clock) {
  uci_time_keeper keeper;
  keeper.remaining = ms(60000);
  keeper.budget = {ms(4000), ms(50000)};
  std::ostringstream log;
  keeper.after_move(ms(1000), {}, log);
  EXPECT_EQ(keeper.saved, ms(1500));
  EXPECT_EQ(keeper.remaining, ms(59000));
}

TEST(xboard_time_state, level_with_moves_per_control) {
  xboard_time_state state;
  state.moves_per_control = 40;
  state.time_left = duration::seconds(300);
  const time_budget budget = state.compute_limits(false);
  // 300 s less the internal overhead over 40 moves, less the GUI's lag of 10 ms a move; the deadline
  // keeps both overheads and a thirty-second of the clock.
  EXPECT_EQ(budget.time_limit, us(7488750));
  EXPECT_EQ(budget.deadline, ms(300000 - 60 - 9375));
}

TEST(xboard_time_state, limits_table) {
  struct xb_case {
    const char* name;
    std::uint64_t mps;
    duration time_left;
    duration increment;
    duration fixed;
    std::uint64_t ply_count;
    bool depth_limited;
    duration expected_limit;
    duration expected_deadline;
  } const cases[] = {
      {"whole game", 0, ms(60000), {}, {}, 1, false, us(1488750), ms(58065)},
      {"late in a game without increment: as long again", 0, ms(60000), {}, {}, 120, false, us(1006101), ms(58065)},
      {"late in a game with increment: 20 moves", 0, ms(60000), ms(1000), {}, 120, false, us(3987500), ms(58065)},
      {"two moves left in the control", 40, ms(10000), {}, {}, 77, false, ms(4965), us(9627500)},
      {"increment", 0, ms(60000), ms(1000), {}, 1, false, us(2488750), ms(58065)},
      {"a fractional increment", 0, ms(10000), ms(500), {}, 1, false, us(738750), us(9627500)},
      {"fixed time per move", 0, ms(60000), {}, ms(5000), 1, false, duration::infinity(), ms(5000 - 60)},
      {"fixed time below the overheads", 0, ms(60000), {}, ms(100), 1, false, duration::infinity(), ms(50)},
      {"a clock and a depth limit: the clock", 0, ms(60000), {}, {}, 1, true, us(1488750), ms(58065)},
      {"no clock: the default think", 0, duration::infinity(), {}, {}, 1, false, duration::infinity(),
       ms(default_think_ms - 60)},
      {"no clock but a depth limit", 0, duration::infinity(), {}, {}, 1, true, duration::infinity(),
       duration::infinity()},
      {"clock below the overheads", 0, ms(30), {}, {}, 1, false, duration(), ms(15)},
  };
  for (const auto& c : cases) {
    xboard_time_state state;
    state.moves_per_control = c.mps;
    state.time_left = c.time_left;
    state.increment = c.increment;
    state.fixed_time = c.fixed;
    state.ply_count = c.ply_count;
    const time_budget budget = state.compute_limits(c.depth_limited);
    EXPECT_EQ(budget.time_limit, c.expected_limit) << c.name << ": " << budget.time_limit.ticks();
    EXPECT_EQ(budget.deadline, c.expected_deadline) << c.name << ": " << budget.deadline.ticks();
  }
}

// Only a search that nothing else bounds thinks the default time: st, sd, level and time each end it.
TEST(xboard_time_state, the_default_think_is_for_searches_without_any_limit) {
  xboard_time_state state;
  EXPECT_TRUE(state.thinks_by_default(false));
  EXPECT_FALSE(state.thinks_by_default(true));
  state.fixed_time = ms(500);
  EXPECT_FALSE(state.thinks_by_default(false));
  state.fixed_time = duration();
  state.time_left = ms(60000);
  EXPECT_FALSE(state.thinks_by_default(false));
  state.new_game();
  EXPECT_TRUE(state.thinks_by_default(false));
}

TEST(xboard_time_state, after_move_adds_increment_and_counts) {
  xboard_time_state state;
  state.time_left = ms(60000);
  state.increment = ms(2000);
  std::ostringstream log;
  state.after_move({ms(4000), ms(50000)}, ms(1000), {}, log);
  EXPECT_EQ(state.saved, ms(1500));
  EXPECT_EQ(state.time_left, ms(61000));
  EXPECT_EQ(state.moves_since_time, 1);
}

TEST(xboard_time_state, communication_overhead) {
  xboard_time_state state;
  std::ostringstream log;
  const duration tolerance = ms(time_report_tolerance_ms);
  // No own move since the last report: nothing learned.
  state.time_left = ms(60000);
  state.learn_communication_overhead(ms(59900), tolerance, log);
  EXPECT_EQ(state.communication_overhead, ms(10));

  state.moves_since_time = 2;
  state.learn_communication_overhead(ms(59900), tolerance, log);  // 100 ms over two moves
  EXPECT_EQ(state.communication_overhead, ms(50));
  EXPECT_EQ(state.moves_since_time, 0);
  EXPECT_EQ(log.str(), "Updating communication overhead from 10 ms to 50 ms \n");

  state.moves_since_time = 1;
  state.learn_communication_overhead(ms(59000), tolerance, log);  // a second off: beyond the tolerance
  EXPECT_EQ(state.communication_overhead, ms(50));
  EXPECT_EQ(state.moves_since_time, 0);

  state.moves_since_time = 1;
  state.learn_communication_overhead(ms(60300), tolerance, log);  // the clock ran fast: sum negative
  EXPECT_EQ(state.communication_overhead, duration());

  xboard_time_state capped;
  capped.time_left = ms(60000);
  capped.moves_since_time = 1;
  capped.learn_communication_overhead(ms(58500), ms(level_report_tolerance_ms), log);
  EXPECT_EQ(capped.communication_overhead, ms(500));
}

}  // namespace
}  // namespace varnik

namespace varnik {
namespace {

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
  EXPECT_TRUE(too_late_for_next_iteration(ms(1000), ms(1500), ms(901)));
  EXPECT_FALSE(too_late_for_next_iteration(duration::infinity(), ms(1000), ms(900)));
}

}  // namespace
}  // namespace varnik
