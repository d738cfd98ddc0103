/*
 * Checks how a line of moves relates to a mate score: how many plies the score stands for, whether
 * a line shows its mate, and whether one that does not can be completed. Positions and lines are
 * written as text; line_buffer parses a line into the move array the tested functions take and
 * turns it back into coordinates. Lines that ShowsMate expects to be rejected return in
 * CompletesMate as input to be mended. Completion gets a default-constructed table, and its result
 * is judged by mate_line_fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/make_move.h"
#include "chess/notation.h"
#include "chess/score_bounds.h"
#include "search/mate_line.h"
#include "search/root_moves.h"
#include "search/transposition_table.h"
#include "tests/search/mate_check.h"
#include "tests/search/search_support.h"

namespace varnik {
namespace {

using testing_support::from_fen;
using testing_support::mate_line_fault;
using testing_support::moves_of;

// The lines of clients' reports that did not show their mate, and their neighbours.
constexpr const char* back_rank = "6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1";
// Black has one move and is then mated at once.
constexpr const char* one_reply = "r2qkb1r/pp2nppp/3p1N2/2p1N1B1/2BnP3/3P4/PPP2PPP/R2bK2R b KQkq - 2 1";
// White's only move, then a mate in two for Black.
constexpr const char* only_move = "6k1/2p3P1/2b1p2p/8/8/1P2P2P/6q1/5K2 w - - 6 45";
// White is mated in ten.
constexpr const char* long_mate = "1R6/4r3/8/p1pB1k2/P1P1p3/1P2P3/6pr/5K2 w - - 0 64";
// Twenty plies: White moves on the odd ones, so Black's d1f1 at ply 20 gives the mate.
constexpr const char* long_mate_line =
    "f1g1 e7g7 b8f8 f5e5 f8e8 e5d6 e8e6 d6d7 d5c6 d7e6 c6d5 e6d6 d5e4 h2h1 g1f2 g2g1q f2e2 g1d1 e2f2 d1f1";
// Black mates in seven.
constexpr const char* queening = "8/8/3n4/3k4/6K1/2b5/4pr2/2R5 b - - 3 85";

struct line_buffer {
  // Copies the moves without an end marker: text() relies on pv's empty initialiser for the
  // no_move after them, so a line must be shorter than max_pv_length.
  line_buffer(const position& root, const std::string& text) {
    const std::vector<move> parsed = moves_of(root, text);
    std::copy(parsed.begin(), parsed.end(), pv);
  }
  std::string text(const position& root) const {
    std::string out;
    position walk = root;
    for (const move* m = pv; *m != no_move; ++m) {
      // The move is written before it is applied, because its text is made from the position it is
      // played in.
      out += (out.empty() ? "" : " ") + move_to_coordinates(false, walk, *m);
      apply_move(walk, *m);
    }
    return out;
  }
  move pv[max_pv_length] = {};
};

TEST(MateLine, PliesAreCountedAsClientsCountThem) {
  // mate_in and mated_in are given plies here, not moves, and both sides get a positive count. An
  // ordinary score gives 0, as does the negative threshold itself.
  EXPECT_EQ(mate_line_plies(mate_in(1)), 1);
  EXPECT_EQ(mate_line_plies(mate_in(5)), 5);
  EXPECT_EQ(mate_line_plies(mated_in(2)), 2);
  EXPECT_EQ(mate_line_plies(mated_in(20)), 20);
  EXPECT_EQ(mate_line_plies(150), 0);
  EXPECT_EQ(mate_line_plies(-mate_score_threshold), 0);
}

struct shown_case {
  const char* what;
  const char* fen;
  const char* line;
  // Odd when the side to move mates, even when it is mated.
  int plies;
  bool shows;
};

void PrintTo(const shown_case& c, std::ostream* out) { *out << c.what; }

class ShowsMate : public ::testing::TestWithParam<shown_case> {};

TEST_P(ShowsMate, OnlyWhenTheLineEndsInMateAfterItsPlies) {
  const shown_case& c = GetParam();
  const position root = from_fen(c.fen);
  const line_buffer line(root, c.line);
  EXPECT_EQ(shows_mate(root, line.pv, c.plies), c.shows);
}

// Drops the last blank and d1f1, leaving 19 plies. The cases keep only its c_str(), so the string
// has to outlive them.
const std::string long_mate_short_line = std::string(long_mate_line).substr(0, std::string(long_mate_line).rfind(' '));

// The length must match exactly: d1d8 mates, yet fails when three plies are asked for. The
// queening line has the right 13 plies for a mate in seven (2 * 7 - 1), so only its final position
// can give it away.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShowsMate,
    ::testing::Values(shown_case{"a mate in one", back_rank, "d1d8", 1, true},
                      shown_case{"a mate in one told as a mate in two", back_rank, "d1d8", 3, false},
                      shown_case{"a mated line of its length", one_reply, "g7f6 c4f7", 2, true},
                      shown_case{"a mated line one ply short", one_reply, "g7f6", 2, false},
                      shown_case{"a long mate", long_mate, long_mate_line, 20, true},
                      shown_case{"the long mate one ply short", long_mate, long_mate_short_line.c_str(), 20, false},
                      shown_case{"a line of full length that is not a mate", queening,
                                 "f2f1 c1c3 e2e1q c3d3 d5c5 g4g5 f1g1 g5f6 e1h4 f6e6 g1e1 d3e3 e1e3", 13, false},
                      shown_case{"no move at all", back_rank, "", 1, false}));

struct completion_case {
  const char* what;
  const char* fen;
  const char* line;  // as the search gave it
  int plies;
  unsigned kept;  // of its moves, at least so many stay
};

void PrintTo(const completion_case& c, std::ostream* out) { *out << c.what; }

class CompletesMate : public ::testing::TestWithParam<completion_case> {};

// Without a table to guide it: the walk finds the mate from the rules alone.
TEST_P(CompletesMate, ToExactlyItsPliesKeepingTheSearchsMoves) {
  const completion_case& c = GetParam();
  const position root = from_fen(c.fen);
  const transposition_table no_table;
  line_buffer line(root, c.line);
  // Parsed separately, since completion rewrites line.pv in place and the original moves are
  // needed for the comparison below.
  const std::vector<move> given = moves_of(root, c.line);
  ASSERT_TRUE(complete_mate_line(no_table, root, line.pv, c.plies)) << c.line;
  // Turns plies into signed moves: 13 gives 7, 20 gives -10 and 2 gives -1.
  const int mate = c.plies % 2 == 1 ? (c.plies + 1) / 2 : -c.plies / 2;
  EXPECT_EQ(mate_line_fault(root, mate, line.text(root)), "") << line.text(root);
  for (unsigned i = 0; i < c.kept; ++i) EXPECT_EQ(line.pv[i], given[i]) << "ply " << i + 1;
}

// A kept of 20 out of 20 demands that a finished line comes back unaltered, while the queening
// line has to keep only its first move and may change after it.
INSTANTIATE_TEST_SUITE_P(
    Lines, CompletesMate,
    ::testing::Values(completion_case{"the first line of a search: one move of a mated line", one_reply, "g7f6", 2, 1},
                      completion_case{"a single legal move answered at once", only_move, "f1e1", 4, 1},
                      completion_case{"a searched line one ply short", long_mate, long_mate_short_line.c_str(), 20, 19},
                      completion_case{"a line of full length that is not a mate", queening,
                                      "f2f1 c1c3 e2e1q c3d3 d5c5 g4g5 f1g1 g5f6 e1h4 f6e6 g1e1 d3e3 e1e3", 13, 1},
                      completion_case{"a line that already shows its mate", long_mate, long_mate_line, 20, 20}));

// A refused completion must also leave the buffer as it was, so each failure is followed by a
// comparison of the text.
TEST(MateLine, AMateThatIsNotThereIsNotMade) {
  const transposition_table no_table;
  const position start = from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  line_buffer line(start, "e2e4 e7e5");
  EXPECT_FALSE(complete_mate_line(no_table, start, line.pv, 3));
  EXPECT_EQ(line.text(start), "e2e4 e7e5");
  // The first move stays: a mate in one by another move is not this line's.
  const position back = from_fen(back_rank);
  // d1d8 would mate at once here, so a completion that replaced e1e2 would wrongly succeed.
  line_buffer other(back, "e1e2");
  EXPECT_FALSE(complete_mate_line(no_table, back, other.pv, 1));
  EXPECT_EQ(other.text(back), "e1e2");
}

}  // namespace
}  // namespace varnik
