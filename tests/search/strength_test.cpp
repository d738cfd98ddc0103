/*
 * Checks play at reduced strength, from the rating to the move played. A rating becomes a plan of
 * node and depth limits, a number of lines and a temperature; a seeded choice then picks among
 * scored lines. The first three tests call these parts directly, while the last two run whole
 * searches through driver, which sends them to calc_at_strength. recording_callback keeps what
 * reaches the caller, so that two runs can be compared or a limited one shown to report nothing.
 */
#include "search/strength.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "chess/score_bounds.h"
#include "movegen/movegen.h"
#include "search/calc_manager.h"
#include "search/seen_positions.h"
#include "search/strength_search.h"
#include "search/transposition_table.h"
#include "shell/config.h"
#include "tests/search/search_support.h"

namespace varnik {
namespace {

using testing_support::from_fen;

// A limit of 0 is no limit: it ranks above every budget.
std::uint64_t as_bound(std::uint64_t limit) { return limit == 0 ? std::numeric_limits<std::uint64_t>::max() : limit; }

// Walks the range in steps of 5 and compares each plan with the one just below it. As every step
// may only hold or move in the right direction, the order also holds between ratings further
// apart.
TEST(strength, a_higher_rating_never_sees_less_nor_strays_further) {
  strength_plan previous = plan_for_elo(strength_min_elo);
  EXPECT_TRUE(previous.limits());
  for (int elo = strength_min_elo + 5; elo <= strength_max_elo; elo += 5) {
    const strength_plan plan = plan_for_elo(elo);
    // Compared through as_bound, because a raw 0 for "no limit" would rank below every real
    // budget.
    EXPECT_GE(as_bound(plan.nodes), as_bound(previous.nodes)) << elo;
    EXPECT_GE(as_bound(static_cast<std::uint64_t>(plan.depth)), as_bound(static_cast<std::uint64_t>(previous.depth)))
        << elo;
    EXPECT_LE(plan.lines, previous.lines) << elo;
    EXPECT_LE(plan.temperature_cp, previous.temperature_cp) << elo;
    previous = plan;
  }
  EXPECT_FALSE(plan_for_elo(strength_max_elo).limits());
  // Outside the range a rating reads as its nearer end.
  EXPECT_EQ(plan_for_elo(100).nodes, plan_for_elo(strength_min_elo).nodes);
  EXPECT_FALSE(plan_for_elo(strength_max_elo + 500).limits());
}

TEST(strength, the_limit_is_active_only_below_the_top) {
  // Both the switch and a rating below the maximum are needed. The extra parentheses keep the
  // comma inside the braces from splitting the macro's argument.
  EXPECT_FALSE((strength_limit{false, strength_min_elo}.active()));
  EXPECT_FALSE((strength_limit{true, strength_max_elo}.active()));
  EXPECT_TRUE((strength_limit{true, strength_max_elo - 1}.active()));
}

TEST(strength, the_choice_is_one_of_the_lines_and_strays_more_when_hotter) {
  // Best line first, so index 0 is the best choice and index 4 the line that is mated.
  const std::array<int, 5> scores = {120, 90, 40, -200, mated_in(3)};
  unsigned cold_best = 0;
  unsigned hot_best = 0;
  // Fixed seeds make the counts repeatable, given that the same seed yields the same choice, which
  // is checked below.
  for (std::uint64_t seed = 0; seed < 400; ++seed) {
    const unsigned cold = choose_line(scores, 20, seed);
    const unsigned hot = choose_line(scores, 150, seed);
    ASSERT_LT(cold, scores.size());
    ASSERT_LT(hot, scores.size());
    EXPECT_NE(cold, 4u) << "a line that is mated is never taken over lines that are not";
    cold_best += cold == 0;
    hot_best += hot == 0;
    EXPECT_EQ(choose_line(scores, 0, seed), 0u) << "no temperature: the best line";
    EXPECT_EQ(choose_line(scores, 150, seed), hot) << "the same seed, the same choice";
  }
  // Together these give 0 < hot_best < cold_best < 400: the hot choice still finds the best line
  // at times, and even the cold one sometimes strays.
  EXPECT_GT(cold_best, hot_best);
  EXPECT_GT(hot_best, 0u);
  EXPECT_LT(cold_best, 400u);
}

// The small driver of the driver tests, searching at the request's strength.
struct driver : testing_support::small_driver {
  // Hides both run overloads of small_driver, which are not virtual: a call through the base type
  // would go to manager.calc instead. The history holds only the root, so no earlier game position
  // can count as a repetition.
  calc_result run(const position& p, const search_request& r, new_best_move_callback_base& callback) {
    seen_positions seen;
    seen.reset(p.hash);
    return calc_at_strength(manager, r, p, seen, callback);
  }
};

// Keeps the reports' first moves and scores.
class recording_callback : public new_best_move_callback_base {
 public:
  // Reads pv[1] unconditionally, so even a one-move line needs a readable entry after its move.
  void on_new_best_move(unsigned multipv, const position&, int, int, std::int16_t score, std::uint64_t nodes, duration,
                        const move* pv) override {
    reports.push_back({multipv, score, nodes, pv[0], pv[1]});
  }
  struct report {
    unsigned multipv;
    int score;
    std::uint64_t nodes;
    move first;
    move second;
  };
  std::vector<report> reports;
};

// Both runs go through calc_at_strength and differ only in request.strength. Each has its own
// driver, so the second cannot profit from a table the first has filled; with one thread apiece,
// equal node counts are a fair sign of the same search.
TEST(strength, at_the_top_the_search_is_the_plain_one) {
  const position p = from_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  driver plain;
  driver top;
  search_request request = request_with_settings(plain.conf);
  request.depth_limit = 6;
  recording_callback plain_reports;
  recording_callback top_reports;
  const calc_result expected = plain.run(p, request, plain_reports);
  request.strength = {true, strength_max_elo};
  const calc_result result = top.run(p, request, top_reports);
  EXPECT_EQ(result.best_move, expected.best_move);
  EXPECT_EQ(result.score, expected.score);
  ASSERT_EQ(top_reports.reports.size(), plain_reports.reports.size());
  EXPECT_EQ(top_reports.reports.back().nodes, plain_reports.reports.back().nodes);
}

// No line reaches the caller while a limited search runs; the result carries the line of the move
// it plays, which the caller reports as the search's last word.
TEST(strength, a_limited_search_plays_a_legal_move_and_carries_only_its_line) {
  const char* const fens[] = {
      "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",  // a mate in one among ordinary moves
      "k7/8/8/8/8/8/6q1/7K w - - 0 1",  // a single legal move
  };
  for (const char* fen : fens) {
    const position p = from_fen(fen);
    const std::vector<move> legal = calculate_moves(p);
    // The weakest rating, one in between, and the highest at which the limit is still active.
    for (const int elo : {strength_min_elo, 1800, strength_max_elo - 1}) {
      // A new driver for each rating keeps table entries of one search out of the next.
      driver d;
      search_request request = request_with_settings(d.conf);
      request.strength = {true, elo};
      recording_callback reports;
      const calc_result result = d.run(p, request, reports);
      EXPECT_NE(std::find(legal.begin(), legal.end(), result.best_move), legal.end()) << fen << " at " << elo;
      EXPECT_TRUE(reports.reports.empty()) << fen << " at " << elo;
      EXPECT_EQ(result.pv[0], result.best_move) << fen << " at " << elo;
      // The ponder move has to be the line's second move. If the line stops after one, as with the
      // mate a1a8, pv[1] is no_move and ponder_move must be too; the condition avoids reading past
      // the end of an empty line.
      EXPECT_EQ(result.pv[0] != no_move ? result.pv[1] : no_move, result.ponder_move) << fen << " at " << elo;
    }
  }
}

}  // namespace
}  // namespace varnik
