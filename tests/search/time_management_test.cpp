#include "search/time_management.h"

#include <gtest/gtest.h>

#include <sstream>

#include "search/search_request.h"

namespace varnik {
namespace {

duration ms(std::uint64_t n) { return duration::milliseconds(n); }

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

TEST(uci_time_keeper, limits_and_deadlines) {
  const uci_case cases[] = {
      {"one minute each at the start", {ms(60000), ms(60000), {}, {}, {}, 0}, true, 0, {}, ms(1450), ms(59950)},
      {"moves to go 10", {ms(60000), ms(90000), {}, {}, {}, 10}, true, 0, {}, ms(5950), ms(59950)},
      {"black's clock", {ms(60000), ms(90000), {}, {}, {}, 0}, false, 1, {}, ms(2200), ms(89950)},
      {"moves to go above the estimate", {ms(60000), ms(60000), {}, {}, {}, 50}, true, 0, {}, ms(1450), ms(59950)},
      {"late game keeps 20 moves", {ms(20000), ms(20000), {}, {}, {}, 0}, true, 100, {}, ms(950), ms(19950)},
      {"increment added", {ms(60000), ms(60000), ms(2000), {}, {}, 0}, true, 0, {}, ms(3450), ms(59950)},
      {"increment not added past the clock", {ms(1000), ms(1000), ms(2000), {}, {}, 0}, true, 0, {}, ms(10), ms(950)},
      {"saved time granted", {ms(60000), ms(60000), {}, {}, {}, 0}, true, 0, ms(1000), ms(2425), ms(59950)},
      {"saved time above the clock dropped", {ms(500), ms(500), {}, {}, {}, 0}, true, 0, ms(1000), ms(10), ms(450)},
      {"tiny clock gives 10 ms and no deadline", {ms(30), ms(30), {}, {}, {}, 0}, true, 0, {}, ms(10), duration()},
  };
  for (const auto& c : cases) {
    uci_time_keeper keeper;
    keeper.saved = c.saved_before;
    keeper.compute_limit(request_of(c.times), c.white_to_move, c.plies);
    EXPECT_EQ(keeper.time_limit, c.expected_limit) << c.name << ": " << keeper.time_limit.milliseconds();
    EXPECT_EQ(keeper.deadline(), c.expected_deadline) << c.name;
  }
}

TEST(uci_time_keeper, movetime_keeps_the_clock) {
  uci_time_keeper keeper;
  keeper.remaining = ms(7000);
  search_request times;
  times.movetime = ms(1000);
  keeper.compute_limit(times, true, 0);
  EXPECT_EQ(keeper.time_limit, ms(950));
  EXPECT_EQ(keeper.remaining, ms(7000));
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
  keeper.time_limit = ms(4000);
  std::ostringstream log;
  keeper.after_move(ms(1000), {}, log);
  EXPECT_EQ(keeper.saved, ms(1500));
  EXPECT_EQ(keeper.remaining, ms(59000));
}

TEST(xboard_time_state, level_with_moves_per_control) {
  xboard_time_state state;
  state.moves_per_control = 40;
  state.time_left = duration::seconds(300);
  const xboard_limits limits = state.compute_limits();
  EXPECT_EQ(limits.time_limit, ms(7440));
  EXPECT_EQ(limits.deadline, ms(300000 - 60));
}

TEST(xboard_time_state, limits_table) {
  struct xb_case {
    const char* name;
    std::uint64_t mps;
    duration time_left;
    duration increment;
    duration fixed;
    std::uint64_t ply_count;
    duration expected_limit;
    duration expected_deadline;
  } const cases[] = {
      {"whole game", 0, ms(60000), {}, {}, 1, ms(1500 - 60), ms(60000 - 60)},
      {"late in the game", 0, ms(60000), {}, {}, 120, ms(3000 - 60), ms(60000 - 60)},
      {"two moves left in the control", 40, ms(10000), {}, {}, 77, ms(5000 - 60), ms(10000 - 60)},
      {"increment", 0, ms(60000), ms(1000), {}, 1, ms(2500 - 60), ms(60000 - 60)},
      {"fixed time per move", 0, ms(60000), {}, ms(5000), 1, duration::infinity(), ms(5000 - 60)},
      {"no clock", 0, duration::infinity(), {}, {}, 1, duration::infinity(), duration::infinity()},
      {"clock below the overheads", 0, ms(30), {}, {}, 1, ms(10), ms(10)},
  };
  for (const auto& c : cases) {
    xboard_time_state state;
    state.moves_per_control = c.mps;
    state.time_left = c.time_left;
    state.increment = c.increment;
    state.fixed_time = c.fixed;
    state.ply_count = c.ply_count;
    const xboard_limits limits = state.compute_limits();
    EXPECT_EQ(limits.time_limit, c.expected_limit) << c.name;
    EXPECT_EQ(limits.deadline, c.expected_deadline) << c.name;
  }
}

TEST(xboard_time_state, after_move_adds_increment_and_counts) {
  xboard_time_state state;
  state.time_left = ms(60000);
  state.increment = ms(2000);
  std::ostringstream log;
  state.after_move(ms(4000), ms(1000), {}, log);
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
