/*
 * Pins the exact text the default callback writes to standard error for one reported line of
 * moves.
 */
#include "selfplay/self_play.h"

#include <gtest/gtest.h>

#include "chess/make_move.h"
#include "movegen/move_parser.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

move parse(const position& p, const char* text) {
  move m = no_move;
  std::string error;
  // A failed parse is recorded but does not stop the test.
  EXPECT_TRUE(parse_move(p, text, m, error)) << text << ": " << error;
  return m;
}

TEST(def_new_best_move_callback, one_line_per_report_in_san) {
  testing_support::init_chess_tables();
  const position p;
  position after = p;
  const move e4 = parse(p, "e2e4");
  apply_move(after, e4);
  // Black's reply is parsed after e2e4 is applied; no_move ends the array, which carries no
  // length.
  const move line[] = {e4, parse(after, "e7e5"), no_move};
  def_new_best_move_callback callback;
  ::testing::internal::CaptureStderr();
  callback.on_new_best_move(1, p, 5, 7, 33, 12345, duration::milliseconds(10), line);
  // The leading 1 and the 10 ms are not printed.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Best:  5  7      33      12345 e4 e5 \n");
  EXPECT_FALSE(callback.print_only_updates());
}

}  // namespace
}  // namespace varnik
