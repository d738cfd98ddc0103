#include "search/seen_positions.h"

#include <gtest/gtest.h>

namespace varnik {
namespace {

TEST(seen_positions, repetition_four_plies_back_in_the_game) {
  seen_positions seen;
  seen.reset(100);
  seen.push(101);
  seen.push(102);
  seen.push(103);
  // A move at ply 1 lands at count + 1 = slot 4, four plies after slot 0.
  EXPECT_TRUE(seen.is_repetition(100, 1));
  EXPECT_TRUE(seen.is_repetition(101, 2));
  EXPECT_FALSE(seen.is_repetition(102, 1));  // only two plies back
  EXPECT_FALSE(seen.is_repetition(101, 1));  // an odd distance: the other side to move
  EXPECT_TRUE(seen.is_repetition(100, 3));  // six plies back
  EXPECT_FALSE(seen.is_repetition(999, 5));
}

// A position that came back four or more plies later, looked for no further back than the
// reversible plies reach.
TEST(seen_positions, the_game_has_repeated) {
  seen_positions seen;
  seen.reset(1);
  for (const std::uint64_t hash : {2, 3, 4}) seen.push(hash);
  EXPECT_FALSE(seen.has_repeated(seen_positions::slot_count));
  seen.push(1);
  EXPECT_TRUE(seen.has_repeated(seen_positions::slot_count));
  EXPECT_TRUE(seen.has_repeated(4));
  EXPECT_FALSE(seen.has_repeated(3));  // slot 0 lies before a capture or pawn move
  seen.push(6);
  seen.push(2);  // five plies after the other 2: the other side to move
  EXPECT_FALSE(seen.has_repeated(5));
  seen.restart(7);
  EXPECT_FALSE(seen.has_repeated(seen_positions::slot_count));
}

TEST(seen_positions, repetition_inside_the_line) {
  seen_positions seen;
  seen.reset(1);
  seen.set(11, 1);
  seen.set(12, 2);
  seen.set(13, 3);
  EXPECT_TRUE(seen.is_repetition(11, 5));
  EXPECT_FALSE(seen.is_repetition(11, 4));
  EXPECT_FALSE(seen.is_repetition(13, 5));  // only two plies back
}

TEST(seen_positions, restart_forgets_earlier_positions) {
  seen_positions seen;
  seen.reset(1);
  seen.push(2);
  seen.push(3);
  seen.restart(4);
  EXPECT_EQ(seen.count(), 0u);
  EXPECT_FALSE(seen.is_repetition(2, 4));
  EXPECT_TRUE(seen.is_repetition(4, 4));
}

TEST(seen_positions, null_window_hides_what_lies_before_it) {
  seen_positions seen;
  seen.reset(1);
  seen.set(11, 1);
  seen.set(12, 2);
  const unsigned old_barrier = seen.enter_null_window(13, 3);
  EXPECT_EQ(seen.barrier(), 3u);
  EXPECT_FALSE(seen.is_repetition(11, 5));
  EXPECT_TRUE(seen.is_repetition(13, 7));
  seen.leave_null_window(old_barrier);
  EXPECT_TRUE(seen.is_repetition(11, 5));
}

TEST(seen_positions, long_games_drop_the_oldest_positions_and_never_overrun) {
  seen_positions seen;
  seen.reset(1000);
  for (std::uint64_t i = 1; i <= 400; ++i) seen.push(1000 + i);
  EXPECT_EQ(seen.count(), seen_positions::max_game_count);
  EXPECT_EQ(seen.slot(seen.count()), 1400u);
  EXPECT_EQ(seen.slot(0), 1400u - seen_positions::max_game_count);
  // The newest positions still repeat; the dropped ones no longer do.
  EXPECT_TRUE(seen.is_repetition(1398, 2));
  EXPECT_FALSE(seen.is_repetition(1000, 2));
  // The deepest writes of a search stay inside the slots, and writes beyond them are ignored.
  seen.set(77, 59);
  EXPECT_EQ(seen.slot(seen.count() + 59), 77u);
  seen.set(78, 500);
  EXPECT_FALSE(seen.is_repetition(78, 504));
  seen.enter_null_window(79, 300);
  EXPECT_LT(seen.barrier(), seen_positions::slot_count);
}

}  // namespace
}  // namespace varnik
