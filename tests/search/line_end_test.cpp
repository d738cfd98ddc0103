/*
 * Checks that end_line_at_draw cuts a line after the first move that draws by rule: a third
 * repetition, the hundredth half-move without progress, or material that cannot mate. Each case
 * plays its game on a game_session and then cuts a line starting from the position reached, with
 * the session's seen positions bringing the game into the repetition count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/position.h"
#include "engine/game_session.h"
#include "search/principal_variation.h"
#include "search/root_moves.h"
#include "tests/search/search_support.h"

namespace varnik {
namespace {

using testing_support::from_fen;

struct line_case {
  const char* what;
  const char* fen;  // empty: the start position
  const char* game;  // moves played before the root
  const char* line;  // the line from the root
  unsigned kept;  // its moves that are left
};

// GoogleTest picks this up by name and argument types and prints the description instead of the
// raw bytes.
void PrintTo(const line_case& c, std::ostream* out) { *out << c.what; }

// The moves of the text from the session's position; played on the session when `play`.
std::vector<move> moves_of(game_session& session, const std::string& text, bool play) {
  const std::vector<move> parsed = testing_support::moves_of(session.current(), text);
  if (play)
    for (const move m : parsed) session.play(m);
  return parsed;
}

class LineEnd : public ::testing::TestWithParam<line_case> {};

TEST_P(LineEnd, AtTheFirstMoveThatDrawsByRule) {
  const line_case& c = GetParam();
  testing_support::init_tables_once();
  game_session session;
  session.set_position(*c.fen ? from_fen(c.fen) : position(), false);
  moves_of(session, c.game, true);
  // Has to follow the game's moves, as the line is parsed from the session's current position.
  const std::vector<move> line = moves_of(session, c.line, false);
  move pv[max_pv_length] = {};
  std::copy(line.begin(), line.end(), pv);
  end_line_at_draw(session.current(), session.seen(), pv);
  unsigned kept = 0;
  while (pv[kept] != no_move) ++kept;
  EXPECT_EQ(kept, c.kept);
}

constexpr const char* knights_out_and_back = "g1f3 g8f6 f3g1 f6g8";

// The drawing move itself is kept. From a clock of 97 the line's third move makes 100; from 90,
// two game moves and eight of the line do.
const line_case line_cases[] = {
    {"the root's position a third time, counting the game", "", knights_out_and_back, "g1f3 g8f6 f3g1 f6g8 e2e4", 4},
    {"a third time within the line", "", "", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 e2e4", 8},
    {"a second time is no draw", "", "", "g1f3 g8f6 f3g1 f6g8 e2e4 e7e5", 6},
    {"the hundredth half-move without progress", "8/8/4k3/8/8/3K4/8/7R w - - 97 80", "", "d3d4 e6f5 d4d5 f5f4", 3},
    {"the half-move clock counts from the game", "8/8/4k3/8/8/3K4/8/7R w - - 90 80", "d3d4 e6f5",
     "d4d5 f5f4 h1h4 f4f3 d5d4 f3f2 d4d3 f2f1 h4h2", 8},
    {"material that cannot mate", "4k3/8/8/3n4/8/8/6B1/4K3 w - - 0 1", "", "g2d5 e8d7 d5g2", 1},
    {"an ordinary line is left whole", "", "", "e2e4 e7e5 g1f3 b8c6", 4},
};

INSTANTIATE_TEST_SUITE_P(Table, LineEnd, ::testing::ValuesIn(line_cases));

}  // namespace
}  // namespace varnik
