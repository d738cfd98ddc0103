/*
 * Parses each table move, evaluates it with see and compares only the sign of the result, so the
 * rows do not depend on exact piece values.
 */
#include "movegen/see_self_test.h"

#include <sstream>
#include <string>

#include "chess/fen.h"
#include "chess/notation.h"
#include "movegen/move_parser.h"
#include "movegen/see.h"
#include "shell/config.h"
#include "shell/self_test.h"

namespace varnik {

void test_static_exchange_evaluation(const config& conf) {
  begin_test("static exchange evaluation");
  struct row {
    const char* fen;
    const char* move_text;
    int expected_sign;
  };
  // The two exd rows differ in one piece. After the rook on d1 recaptures on d3, a black rook on
  // d6 can take it, so White does better to stop and Black keeps the pawn. A bishop on d6 does not
  // reach d3, and pawn for pawn gives 0.
  static const row rows[] = {
      {"r3r3/p4ppp/4k3/R3n3/1N1KP3/8/6BP/8 w - -", "Rxe5", 1},
      {"8/1k6/3r4/8/3Pp3/8/6K1/3R4 b - d3 0 1", "exd", 1},
      {"8/1k6/3b4/8/3Pp3/8/6K1/3R4 b - d3 0 1", "exd", 0},
      {"1k1r4/1pp4p/p7/4p3/8/P5P1/1PP4P/2K1R3 w - -", "Rxe5", 1},
      {"1k1r3q/1ppn3p/p4b2/4p3/8/P2N2P1/1PP1R1BP/2K1Q3 w - -", "Nxe5", -1},
  };
  for (const row& r : rows) {
    const position p = parse_fen_or_abort(conf.chess960, r.fen);
    move m = no_move;
    std::string error;
    if (!parse_move(p, r.move_text, m, error)) fail_test(error + ": " + r.move_text);
    const int result = see(p, m);
    const int sign = result > 0 ? 1 : result < 0 ? -1 : 0;
    if (sign != r.expected_sign) {
      std::ostringstream message;
      message << "See of " << r.fen << " " << r.move_text << " is " << result << ", expected type " << r.expected_sign;
      fail_test(message.str());
    }
  }
  test_passed();
}

}  // namespace varnik
