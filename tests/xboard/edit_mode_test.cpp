/*
 * Checks that a board typed in piece by piece replaces the game, that edit mode cannot be left
 * while the position is invalid, and that castling rights follow from where kings and rooks stand.
 * The transcript tests clear the board with "#", place White's pieces first, switch to Black with
 * "c" and leave with ".". The castling test bypasses the console and works on a parsed position
 * directly.
 */
#include "xboard/edit_mode.h"

#include <gtest/gtest.h>

#include <string>

#include "chess/fen.h"
#include "xboard_test_support.h"

namespace varnik {
namespace {

using xboard_testing::transcript;

TEST(EditMode, PlacesPiecesOfBothColoursAndEntersForceMode) {
  transcript t;
  EXPECT_EQ(t.run("new\nforce\ne2e4\nedit\n#\nKe1\nc\nKe8\nQd8\n.\n"), "");
  EXPECT_EQ(t.fen(), "3qk3/8/8/8/8/8/8/4K3 b - -");  // the side to move as before "edit"
  EXPECT_EQ(t.game().mode, game_mode::force);
  EXPECT_EQ(t.game().session().plies_played(), 0);
  EXPECT_TRUE(t.game().session().moves().empty());
  EXPECT_FALSE(t.game().session().from_start());
}

TEST(EditMode, AcceptsEitherCaseAndRemovesWithX) {
  transcript t;
  // The colour comes from the side being edited, not from the case of the letter: 'k' places a
  // white king before "c" and a black one after it.
  t.run("force\nedit\n#\nkA1\nPb2\nnc3\nXb2\nxC3\nc\nkh8\nrh7\n.\n");
  EXPECT_EQ(t.fen(), "7k/7r/8/8/8/8/8/K7 w - -");
}

TEST(EditMode, RefusesToLeaveWithAnInvalidPosition) {
  transcript t;
  // The kings on e1 and e2 touch, so "." is refused. The unknown "zz" and the missing rank 9 are
  // refused too, and edit mode goes on after each error.
  const std::string out = t.run("force\nedit\n#\nKe1\nc\nKe2\n.\nzz\nPa9\n");
  EXPECT_EQ(out,
            "Error (invalid position): Cannot leave edit mode while the position is not valid.\n"
            "Error (bad command): Not a valid command in edit mode.\n"
            "Error (bad command): Not a valid command in edit mode.\n");
  EXPECT_EQ(t.game().mode, game_mode::edit);
  // Still editing Black: move its king away and leave.
  EXPECT_EQ(t.run("Xe2\nKe8\n.\n"), "");
  EXPECT_EQ(t.game().mode, game_mode::force);
  EXPECT_EQ(t.fen(), "4k3/8/8/8/8/8/8/4K3 w - -");
}

TEST(EditMode, QuitEndsTheLoop) {
  transcript t;
  // The "fen" after "quit" prints nothing, which shows that quitting inside edit mode ends the
  // whole loop.
  EXPECT_EQ(t.run("edit\nquit\nfen\n"), "");
}

struct castling_case {
  const char* fen;
  bool chess960;
  const char* expected;
};

TEST(EditMode, CastlingRightsComeFromThePieces) {
  // Ordinary chess needs the king on the e-file and a rook in its corner: with a king on f1 White
  // gets nothing. In Chess960 the outermost rook on each side counts and is named by its file, so
  // black rooks on a, b, g and h around a king on e8 give "ah". A rook off the back rank gives no
  // right.
  const castling_case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
      {"r3k1r1/8/8/8/8/8/8/R4K1R w - - 0 1", false, "r3k1r1/8/8/8/8/8/8/R4K1R w q -"},
      {"1r2k2r/8/8/8/8/8/8/4K2R w - - 0 1", false, "1r2k2r/8/8/8/8/8/8/4K2R w Kk -"},
      {"rr2k1rr/8/8/8/8/8/8/1R1K2R1 w - - 0 1", true, "rr2k1rr/8/8/8/8/8/8/1R1K2R1 w BGah -"},
      {"4k3/4r3/8/8/8/8/8/1R1K2R1 w - - 0 1", true, "4k3/4r3/8/8/8/8/8/1R1K2R1 w BG -"},
  };
  for (const auto& c : cases) {
    xboard_testing::init_tables_once();
    config conf;
    xboard_testing::make_small(conf);
    conf.chess960 = c.chess960;
    position p;
    ASSERT_TRUE(parse_fen(conf.chess960, c.fen, p)) << c.fen;
    derive_castling_rights(p, c.chess960);
    update_derived(p);
    EXPECT_EQ(position_to_fen(conf.chess960, p), c.expected) << c.fen;
  }
}

}  // namespace
}  // namespace varnik
