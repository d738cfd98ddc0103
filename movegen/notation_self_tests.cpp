/*
 * Feeds move text through parse_move and move_to_san and compares the SAN that comes back, so each
 * row tests reading and writing together. The rows cover look-alike knight moves and the line
 * between a king step and Chess960 castling.
 */
#include "movegen/notation_self_tests.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "chess/fen.h"
#include "movegen/move_parser.h"
#include "movegen/san.h"
#include "shell/config.h"
#include "shell/self_test.h"

namespace varnik {

namespace {

struct disambiguation_case {
  const char* fen;
  const char* input;
  const char* expected;
  bool chess960;
};

constexpr const char* two_knights = "2K5/8/8/4N3/8/8/8/2k3N1 w - - 0 1";
constexpr const char* same_file = "2K5/8/8/4N3/8/8/8/2k1N3 w - - 0 1";
// All three knights reach f3. The one on e1 shares its file with e5 and its rank with g1, so it
// needs the full square; for e5 the rank is enough, giving N5f3.
constexpr const char* three_knights = "2K5/8/8/4N3/8/8/8/2k1N1N1 w - - 0 1";
// With the rook on h1, f1g1 is a king step and f1h1 castles; with the rook on g1, f1g1 is king
// onto rook and gives O-O.
constexpr const char* rook_h = "rknbbnrq/pppppppp/8/8/8/8/PPPPPPPP/R1NBBK1R w H - 0 1";
constexpr const char* rook_g = "rknbbnrq/pppppppp/8/8/8/8/PPPPPPPP/R1NBBKR1 w G - 0 1";

constexpr disambiguation_case disambiguation_cases[] = {
    {two_knights, "Ngf3", "Ngf3", false},
    {two_knights, "N1f3", "Ngf3", false},
    {same_file, "Ne1f3", "N1f3", false},
    {same_file, "N1f3", "N1f3", false},
    {three_knights, "Ne1f3", "Ne1f3", false},
    {three_knights, "Ne5f3", "N5f3", false},
    {rook_h, "f1g1", "Kg1", true},
    {rook_h, "Kg1", "Kg1", true},
    {rook_h, "O-O", "O-O", true},
    {rook_h, "f1h1", "O-O", true},
    {rook_g, "f1g1", "O-O", true},
};

}  // namespace

void test_disambiguations(config& conf) {
  begin_test("disambiguations");
  for (const disambiguation_case& row : disambiguation_cases) {
    // Set before the FEN is read, since the parser takes the flag.
    conf.chess960 = row.chess960;
    const position p = parse_fen_or_abort(conf.chess960, row.fen);
    move m = no_move;
    std::string error;
    if (!parse_move(p, row.input, m, error)) {
      std::cerr << error << ": " << row.input << std::endl;
      std::abort();
    }
    const std::string san = move_to_san(p, m);
    if (san != row.expected) {
      std::cerr << "Could not obtain SAN of move." << std::endl
                << "Actual: " << san << std::endl
                << "Expected: " << row.expected << std::endl
                << "Fen: " << row.fen << std::endl;
      std::abort();
    }
  }
  conf.chess960 = false;
  test_passed();
}

}  // namespace varnik
