#include "movegen/see.h"

#include <gtest/gtest.h>

#include <string>

#include "chess/fen.h"
#include "chess/notation.h"
#include "movegen/move_parser.h"
#include "shell/config.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

struct see_case {
  const char* fen;
  const char* move_text;
  bool exact;  // compare the value, else only its sign
  int expected;  // the value, or the sign
};

void PrintTo(const see_case& c, std::ostream* out) { *out << c.fen << " " << c.move_text; }

class Exchange : public testing::TestWithParam<see_case> {
 protected:
  static void SetUpTestSuite() { testing_support::init_chess_tables(); }
};

TEST_P(Exchange, Value) {
  const see_case& c = GetParam();
  config conf;
  position p;
  std::string error;
  ASSERT_TRUE(parse_fen(conf.chess960, c.fen, p, &error)) << error;
  move m = no_move;
  ASSERT_TRUE(parse_move(p, c.move_text, m, error)) << error;
  const int value = see(p, m);
  if (c.exact) {
    EXPECT_EQ(value, c.expected);
  } else {
    EXPECT_EQ((value > 0) - (value < 0), c.expected) << value;
  }
}

// Midgame piece values: pawn 77, knight 320, bishop 356, rook 572, queen 1228, king 20000.
const see_case cases[] = {
    // The self-test table.
    {"r3r3/p4ppp/4k3/R3n3/1N1KP3/8/6BP/8 w - -", "Rxe5", true, 320},
    {"8/1k6/3r4/8/3Pp3/8/6K1/3R4 b - d3 0 1", "exd", false, 1},
    {"8/1k6/3b4/8/3Pp3/8/6K1/3R4 b - d3 0 1", "exd", true, 0},
    {"1k1r4/1pp4p/p7/4p3/8/P5P1/1PP4P/2K1R3 w - -", "Rxe5", false, 1},
    {"1k1r3q/1ppn3p/p4b2/4p3/8/P2N2P1/1PP1R1BP/2K1Q3 w - -", "Nxe5", false, -1},
    // Nothing can answer: exactly the victim's value.
    {"4k3/8/8/3p4/8/8/8/3RK3 w - -", "Rxd5", true, 77},
    {"4k3/8/8/3q4/8/8/8/3RK3 w - -", "Rxd5", true, 1228},
    // A defended pawn costs the rook.
    {"4k3/8/4p3/3p4/8/8/8/3RK3 w - -", "Rxd5", true, 77 - 572},
    // A king as the only defender cannot recapture when the attacker has a second piece,
    {"8/8/2k5/3p4/8/8/3R4/3Q2K1 w - -", "Rxd5", true, 77},
    // but can when it has not.
    {"8/8/2k5/3p4/8/8/3R4/6K1 w - -", "Rxd5", true, 77 - 572},
    // X-rays: the rooks behind the queen and behind the first black rook join in.
    {"3rk3/3r4/8/3p4/8/8/3Q4/3RK3 w - -", "Qxd5", true, 77 - 1228},
    // The capturing pawn uncovers the bishop behind it.
    {"4k3/8/4p3/3p4/2P5/1B6/8/4K3 w - -", "cxd5", true, 77},
    {"4k3/8/4p3/3p4/2P5/8/8/4K3 w - -", "cxd5", true, 0},
    // En passant: the captured pawn leaves the file, so the rook behind it backs the capture up.
    {"4rk2/8/8/3Pp3/8/8/8/4R1K1 w - e6 0 1", "dxe6", true, 77},
    {"4rk2/8/8/3Pp3/8/8/8/6K1 w - e6 0 1", "dxe6", true, 0},
    // Least valuable attacker first: the pawn recaptures before the queen.
    {"3qk3/8/2p5/3r4/8/1B2N3/8/4K3 w - -", "Nxd5", true, 572 - 320},
};

INSTANTIATE_TEST_SUITE_P(See, Exchange, testing::ValuesIn(cases));

}  // namespace
}  // namespace varnik
