#include "engine/clock_keeper.h"

#include <gtest/gtest.h>

#include <sstream>

namespace varnik {
namespace {

duration ms(std::uint64_t n) { return duration::milliseconds(n); }
duration us(std::int64_t n) { return duration::microseconds(n); }

// A clock as a UCI "go" states it for the side to move.
struct go_clock {
  duration own;
  duration increment;
  duration movetime;
  int movestogo = 0;
};

// Hands the clock to the keeper as the engine does for white's move; returns the fixed time, which
// the budget takes. A fixed time reports no clock.
duration feed(clock_keeper& keeper, const go_clock& clock) {
  std::ostringstream log;
  reported_clock reported;
  if (clock.movetime.empty()) {
    reported.wtime = clock.own;
    reported.winc = clock.increment;
    reported.movestogo = clock.movestogo;
  }
  keeper.take_report(reported, white, log);
  return clock.movetime;
}

// The engine's own time as XBoard's "time" (or, control_base, "level") reports it.
void report(clock_keeper& keeper, duration own, std::ostream& log, bool control_base = false) {
  reported_clock reported;
  reported.wtime = own;
  reported.control_base = control_base;
  keeper.take_report(reported, white, log);
}

// Half of what a move left of its limit is saved for the next one.
void save(clock_keeper& keeper, duration saved) {
  std::ostringstream log;
  keeper.after_search({saved * 4, duration::infinity()}, saved * 2, {}, log);
}

struct clock_case {
  const char* name;
  go_clock clock;
  int plies;
  duration saved_before;
  duration expected_limit;
  duration expected_deadline;
};

// With the default overhead of 50 ms: the deadline keeps 50 ms and a thirty-second of the clock
// (at most half of it); the share divides the clock less 50 ms (at most half of it).
TEST(clock_keeper, limits_and_deadlines_of_a_clock) {
  const clock_case cases[] = {
      {"one minute at the start", {ms(60000), {}, {}, 0}, 0, {}, us(1498750), ms(58075)},
      {"moves to go 10", {ms(60000), {}, {}, 10}, 0, {}, ms(5995), ms(58075)},
      {"moves to go above the estimate", {ms(60000), {}, {}, 50}, 0, {}, us(1498750), ms(58075)},
      {"moves to go 1 stops at the deadline", {ms(1000), {}, {}, 1}, 0, {}, us(918750), us(918750)},
      {"late game with an increment keeps 20 moves", {ms(20000), ms(1), {}, 0}, 100, {}, us(998500), ms(19325)},
      {"a long game without increment lasts as long again", {ms(20000), {}, {}, 0}, 100, {}, ms(399), ms(19325)},
      {"increment added", {ms(60000), ms(2000), {}, 0}, 0, {}, us(3498750), ms(58075)},
      {"one second and 10 ms", {ms(1000), ms(10), {}, 0}, 0, {}, us(33750), us(918750)},
      {"increment not added past the deadline", {ms(1000), ms(2000), {}, 0}, 0, {}, us(23750), us(918750)},
      {"saved time granted", {ms(60000), {}, {}, 0}, 0, ms(1000), us(2473750), ms(58075)},
      {"saved time above the clock dropped", {ms(500), {}, {}, 0}, 0, ms(1000), us(11250), us(434375)},
      // Below the overhead no time is spent that the increment does not bring back: the clock
      // grows back instead of running out.
      {"clock below the overhead", {ms(30), {}, {}, 0}, 0, {}, duration(), ms(15)},
      {"one millisecond", {ms(1), {}, {}, 0}, 0, {}, duration(), us(500)},
      {"two milliseconds and an increment of 3", {ms(2), ms(3), {}, 0}, 0, {}, duration(), ms(1)},
      {"increment kept while the clock is short", {ms(40), ms(10), {}, 0}, 0, {}, duration(), ms(20)},
      {"increment spent down to the overhead", {ms(60), ms(10), {}, 0}, 0, {}, us(10750), ms(30)},
      {"no clock", {duration::infinity(), {}, {}, 0}, 0, {}, duration::infinity(), duration::infinity()},
  };
  for (const auto& c : cases) {
    clock_keeper keeper;
    if (!c.saved_before.empty()) save(keeper, c.saved_before);
    const time_budget budget = keeper.budget(c.plies, feed(keeper, c.clock));
    EXPECT_EQ(budget.time_limit, c.expected_limit) << c.name << ": " << budget.time_limit.ticks();
    EXPECT_EQ(budget.deadline, c.expected_deadline) << c.name << ": " << budget.deadline.ticks();
    EXPECT_LE(working_limit(budget), budget.deadline) << c.name;
  }
}

// A fixed time per move means that time: the search runs to the deadline, with no time limit that
// could stop it earlier. The deadline keeps back what a move costs to reach the GUI (at first a
// small reserve, then what the last moves really took beyond their deadlines) and the GUI's lag,
// but never the overhead a clock keeps against a slow move, and at most half the time.
TEST(clock_keeper, a_fixed_time_runs_to_its_deadline_and_keeps_the_clock) {
  const struct {
    duration time;
    duration first_lag;
    duration expected_deadline;
  } cases[] = {
      {ms(1000), {}, ms(1000 - least_lateness_ms)},
      {ms(100), {}, ms(100 - least_lateness_ms)},
      {ms(10), {}, ms(5)},
      {ms(5000), ms(10), ms(5000 - least_lateness_ms - 10)},
  };
  for (const auto& c : cases) {
    clock_keeper keeper(c.first_lag);
    keeper.set_move_overhead(ms(500));
    feed(keeper, {ms(7000), {}, {}, 0});
    const time_budget budget = keeper.budget(0, feed(keeper, {{}, {}, c.time, 0}));
    EXPECT_TRUE(budget.time_limit.is_infinity());
    EXPECT_EQ(budget.deadline, c.expected_deadline) << c.time.milliseconds();
    EXPECT_EQ(keeper.own_clock(), ms(7000));
  }
}

// A move sent later than its deadline teaches the lateness, with a margin; once as many moves as
// the keeper remembers were on time, it is forgotten again.
TEST(clock_keeper, the_lateness_of_a_fixed_time_is_learned_from_the_moves_sent) {
  clock_keeper keeper;
  std::ostringstream log;
  const duration fixed = feed(keeper, {{}, {}, ms(100), 0});
  const duration first = keeper.budget(0, fixed).deadline;
  keeper.after_search(keeper.budget(0, fixed), first + ms(20), {}, log);
  EXPECT_EQ(keeper.lateness(), ms(20 + lateness_margin_ms));
  EXPECT_EQ(keeper.budget(0, fixed).deadline, ms(100 - 20 - lateness_margin_ms));
  for (unsigned i = 0; i < lateness_memory; ++i) {
    const time_budget budget = keeper.budget(0, fixed);
    keeper.after_search(budget, budget.deadline, {}, log);
  }
  EXPECT_EQ(keeper.budget(0, fixed).deadline, first);
  EXPECT_TRUE(log.str().empty()) << "a fixed time teaches the move overhead nothing";
}

// A repeating control of moves, as XBoard's "level" gives it, at the ply after plies.
TEST(clock_keeper, moves_left_in_a_repeating_control) {
  const struct {
    const char* name;
    std::uint64_t per_control;
    duration clock;
    duration increment;
    int plies;
    duration expected_limit;
    duration expected_deadline;
  } cases[] = {
      {"forty moves in five minutes", 40, duration::seconds(300), {}, 0, us(7488750), ms(300000 - 60 - 9375)},
      {"whole game", 0, ms(60000), {}, 0, us(1488750), ms(58065)},
      {"late in a game without increment: as long again", 0, ms(60000), {}, 119, us(1006101), ms(58065)},
      {"late in a game with increment: 20 moves", 0, ms(60000), ms(1000), 119, us(3987500), ms(58065)},
      {"two moves left in the control", 40, ms(10000), {}, 76, ms(4965), us(9627500)},
      {"clock below the overheads", 0, ms(30), {}, 0, duration(), ms(15)},
  };
  for (const auto& c : cases) {
    clock_keeper keeper(ms(first_xboard_lag_ms));
    std::ostringstream log;
    reported_clock level;
    level.wtime = c.clock;
    level.winc = c.increment;
    level.moves_per_control = c.per_control;
    level.control_base = true;
    keeper.take_report(level, white, log);
    const time_budget budget = keeper.budget(c.plies);
    EXPECT_EQ(budget.time_limit, c.expected_limit) << c.name << ": " << budget.time_limit.ticks();
    EXPECT_EQ(budget.deadline, c.expected_deadline) << c.name << ": " << budget.deadline.ticks();
  }
}

// After an own move the clock loses its time and gains the increment; the time spent before the
// search (the tables) comes off the clock, and off this move's fixed time, which stays given
// however little is left of it; the next move has its whole fixed time again.
TEST(clock_keeper, own_moves_and_work_before_the_search_spend_the_clock) {
  clock_keeper keeper;
  std::ostringstream log;
  feed(keeper, {ms(60000), ms(2000), {}, 0});
  keeper.after_search({ms(4000), ms(50000)}, ms(1000), {}, log);
  EXPECT_EQ(keeper.own_clock(), ms(61000));
  EXPECT_EQ(keeper.moves_since_report(), 1);
  keeper.after_quick_move(ms(500));
  EXPECT_EQ(keeper.own_clock(), ms(62500));
  keeper.spend(ms(200));
  EXPECT_EQ(keeper.own_clock(), ms(62300));

  const duration reserve = keeper.lateness();
  EXPECT_EQ(keeper.budget(0, ms(150), ms(100)).deadline, ms(50) - reserve);
  const time_budget nearly_nothing = keeper.budget(0, ms(150), ms(200));
  EXPECT_FALSE(nearly_nothing.deadline.is_infinity());
  EXPECT_LE(nearly_nothing.deadline, us(1));
  EXPECT_EQ(keeper.budget(0, ms(150)).deadline, ms(150) - reserve);
}

// What a GUI's clock loses beyond the engine's own measure is learned from the reports, as the
// mean over the moves they cover, and paid on every move: the limit drops by it, and the deadline
// keeps it back. A report far off the expected clock (a new game, a clock set anew) teaches
// nothing; a clock that ran fast teaches no negative lag; the lag is capped.
TEST(clock_keeper, the_lag_is_learned_from_the_clock_reports) {
  clock_keeper keeper(ms(first_xboard_lag_ms));
  std::ostringstream log;
  report(keeper, ms(60000), log);  // no own move since the last report
  EXPECT_EQ(keeper.lag(), ms(10));

  keeper.after_quick_move({});
  keeper.after_quick_move({});
  report(keeper, ms(59900), log);  // 100 ms over two moves
  EXPECT_EQ(keeper.lag(), ms(50));
  EXPECT_EQ(keeper.moves_since_report(), 0);
  EXPECT_EQ(log.str(), "Updating lag from 10 ms to 50 ms \n");

  keeper.after_quick_move({});
  report(keeper, ms(58900), log);  // a second off: beyond the tolerance
  EXPECT_EQ(keeper.lag(), ms(50));

  keeper.after_quick_move({});
  report(keeper, ms(59300), log);  // the clock ran fast: the sum is negative
  EXPECT_EQ(keeper.lag(), duration());

  clock_keeper capped;
  report(capped, ms(60000), log);
  capped.after_quick_move({});
  report(capped, ms(58500), log, true);
  EXPECT_EQ(capped.lag(), ms(500));

  // The lag comes off the share of every move.
  clock_keeper without;
  feed(without, {ms(10000), {}, {}, 0});
  clock_keeper with;
  feed(with, {ms(10004), {}, {}, 0});
  with.after_quick_move({});
  feed(with, {ms(10000), {}, {}, 0});
  EXPECT_EQ(with.lag(), ms(4));
  EXPECT_EQ(with.budget(0).time_limit, without.budget(0).time_limit - ms(4));
}

// A new game forgets its clock and its saved time, not what was learned of the link: the lag and
// the move overhead the last game taught plan the first move of the next.
TEST(clock_keeper, a_new_game_forgets_the_clock_not_the_link) {
  clock_keeper keeper(ms(first_xboard_lag_ms));
  std::ostringstream log;
  report(keeper, ms(60000), log);
  keeper.after_quick_move({});
  report(keeper, ms(59800), log);  // 200 ms lost to the link
  keeper.after_search({ms(1000), ms(5000)}, ms(1300), {}, log);  // 300 ms over its limit
  ASSERT_EQ(keeper.lag(), ms(200));
  ASSERT_EQ(keeper.move_overhead(), ms(300));

  keeper.new_game();
  EXPECT_TRUE(keeper.own_clock().is_infinity());
  EXPECT_EQ(keeper.moves_since_report(), 0);
  EXPECT_TRUE(keeper.budget(0).time_limit.is_infinity());
  EXPECT_EQ(keeper.lag(), ms(200));
  EXPECT_EQ(keeper.move_overhead(), ms(300));

  // The first move of the next game pays the lag at once, as a keeper that learned it in a
  // game does; a fresh keeper knows only the first guess.
  clock_keeper fresh(ms(first_xboard_lag_ms));
  feed(keeper, {ms(10000), {}, {}, 0});
  feed(fresh, {ms(10000), {}, {}, 0});
  EXPECT_LT(keeper.budget(0).time_limit, fresh.budget(0).time_limit - ms(150));
}

}  // namespace
}  // namespace varnik
