// The arguments of "level" and "st", fractions and all.
#include <gtest/gtest.h>

#include <string>

#include "xboard/time_arguments.h"
#include "xboard_test_support.h"

namespace varnik {
namespace {

duration ms(std::uint64_t n) { return duration::milliseconds(n); }

TEST(TimeArguments, LevelReadsMovesBaseAndIncrement) {
  // The base is in minutes, with or without ":seconds", and the increment in seconds. So "0.5" is
  // 30 s, "1:30.5" is 90500 ms, and an increment of 1.9 microseconds is cut to 1. Negative numbers
  // become zero, and a huge base stops at longest_fixed_time_s.
  struct level_case {
    const char* args;
    std::uint64_t moves;
    duration base;
    duration increment;
  } const cases[] = {
      {"40 5 0", 40, duration::minutes(5), {}},
      {"0 2:30 12", 0, duration::seconds(150), duration::seconds(12)},
      {"0 0:10 0.1", 0, duration::seconds(10), ms(100)},
      {"0 0:10 0.5", 0, duration::seconds(10), ms(500)},
      {"40 0.5 0", 40, duration::seconds(30), {}},
      {"0 1:30.5 .25", 0, ms(90500), ms(250)},
      {"0 1 0.0000019", 0, duration::minutes(1), duration::microseconds(1)},
      {"  60\t1.25  3 ", 60, duration::seconds(75), duration::seconds(3)},
      {"-3 -5 -1", 0, {}, {}},
      {"1 99999999999999999999 0", 1, duration::seconds(static_cast<std::uint64_t>(longest_fixed_time_s)), {}},
  };
  for (const auto& c : cases) {
    const auto level = read_level(c.args);
    // ASSERT stops here on a refusal, because the checks below dereference the result.
    ASSERT_TRUE(level) << c.args;
    EXPECT_EQ(level->moves_per_control, c.moves) << c.args;
    EXPECT_EQ(level->base, c.base) << c.args << ": " << level->base.ticks();
    EXPECT_EQ(level->increment, c.increment) << c.args << ": " << level->increment.ticks();
  }
}

TEST(TimeArguments, LevelRefusesWhatIsNotThreeNumbers) {
  // The move count must be whole, minutes before a colon take no fraction, and both sides of the
  // colon need digits.
  for (const char* args : {"", "40", "40 5", "40 5 0 1", "x 5 0", "40 5:x 0", "40.5 5 0", "40 1.5:30 0", "40 5 0.1.2",
                           "40 5 .", "40 5: 0", "40 :30 0", "40 5 1s"})
    EXPECT_FALSE(read_level(args)) << args;
}

TEST(TimeArguments, MoveTimeInSecondsWithAFraction) {
  // Zero and negative times become one second, but a tiny positive one is raised to 1 ms: 0.0001 s
  // is a tenth of that.
  struct st_case {
    const char* args;
    duration time;
  } const cases[] = {
      {"5", duration::seconds(5)},  {"0.5", ms(500)},  {" 1.25 ", ms(1250)},          {"0", duration::seconds(1)},
      {"-2", duration::seconds(1)}, {"0.0001", ms(1)}, {"30", duration::seconds(30)},
  };
  for (const auto& c : cases) EXPECT_EQ(read_move_time(c.args), c.time) << c.args;
  for (const char* args : {"", "x", "1 2", "0.5s"}) EXPECT_FALSE(read_move_time(args)) << args;
}

TEST(TimeArguments, TheCommandsSetTheClockToTheFraction) {
  xboard_testing::transcript t;
  EXPECT_EQ(t.run("level 0 0:10 0.5\n"), "");
  EXPECT_EQ(t.loop->clock().increment(), ms(500));
  EXPECT_EQ(t.loop->clock().reported_time(), duration::seconds(10));
  // The clock belongs to the loop, so "st" acts on the same clock that "level" has just set.
  EXPECT_EQ(t.run("st 0.5\n"), "");
  EXPECT_EQ(t.loop->clock().move_time(), ms(500));
}

}  // namespace
}  // namespace varnik
