// Move text from anywhere against a set of positions: whatever parse_move accepts must be a
// legal move of the position, and every refusal one of the fixed messages.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/notation.h"
#include "fuzz/fuzz_support.h"
#include "movegen/move_parser.h"
#include "movegen/movegen.h"
#include "shell/config.h"

namespace {

using namespace varnik;

// Castling both ways, en passant, promotions with and without capture, ambiguous pieces,
// a Chess960 start with the king between the rooks, check and mate.
constexpr const char* position_texts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "r1b1k2r/pP1p1ppp/8/8/8/8/1pP1PPPP/R1B1K2R w KQkq - 0 1",
    "4k3/8/8/8/8/8/8/R3K2R b KQ - 0 1",
    "1k6/8/8/3N1N2/8/3N1N2/8/4K3 w - - 0 1",
    "8/2P5/8/8/8/8/5p2/K6k b - - 0 1",
    "bqnrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BQNRKRNB w KQkq - 0 1",
    "rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1",
    "6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1",
    "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
    "Q1Q5/8/8/8/8/8/1k6/Q1Q1K3 w - - 0 1",
};

// Reads each text in both modes, so the 12 texts give at most 24 positions. The two vectors grow
// together: is_chess960[i] tells which config belongs to positions[i], and a text refused in one
// mode is simply left out of it.
struct fixture {
  config standard;
  config chess960;
  std::vector<position> positions;
  std::vector<bool> is_chess960;
  fixture() {
    chess960.chess960 = true;
    for (const char* text : position_texts) {
      position p;
      if (parse_fen(standard.chess960, text, p)) {
        positions.push_back(p);
        is_chess960.push_back(false);
      }
      position q;
      if (parse_fen(chess960.chess960, text, q)) {
        positions.push_back(q);
        is_chess960.push_back(true);
      }
    }
  }
};

[[noreturn]] void fail(const std::string& what, const position& p, const config& conf) {
  std::fprintf(stderr, "fuzz_move: %s in %s\n", what.c_str(), position_to_fen(conf.chess960, p).c_str());
  std::abort();
}

}  // namespace

// The first byte picks the position and the remaining bytes are the move text. With 20 positions,
// for example, a first byte of 45 picks index 45 % 20 = 5.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::init_tables_once();
  // Built on the first call rather than at program start, so that its constructor parses the
  // positions after the tables are filled.
  static const fixture f;
  // An empty input has no selector byte, and an empty position list would make the remainder below
  // divide by zero.
  if (size == 0 || f.positions.empty()) return 0;
  const std::size_t index = data[0] % f.positions.size();
  const position& p = f.positions[index];
  const config& conf = f.is_chess960[index] ? f.chess960 : f.standard;
  // A one-byte input gives an empty text, which is still handed to the parser.
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  move m = no_move;
  std::string error;
  // Refusals are compared as exact strings, spelling included, so a message reworded in the parser
  // must be changed here as well.
  if (!parse_move(p, text, m, error)) {
    if (error != "Error (unknown command)" && error != "Illegal move (not valid)" &&
        error != "Illegal move (not valid, expecting a promotion)" && error != "Illegal move (ambigious)")
      fail("unexpected refusal \"" + error + "\" of \"" + text + "\"", p, conf);
    return 0;
  }
  // Checks the accepted move against the generator instead of relying on the parser's own
  // judgement.
  if (!is_legal_by_generation(p, m)) fail("accepted an illegal move: \"" + text + "\"", p, conf);
  // The coordinate form depends on the mode, so it must be written with the config the position
  // was parsed under. Reading it back must give the same move, whatever form the input used.
  const std::string coordinates = move_to_coordinates(conf.chess960, p, m);
  move again = no_move;
  if (!parse_move(p, coordinates, again, error) || again != m)
    fail("coordinates " + coordinates + " of \"" + text + "\" do not read back", p, conf);
  // The fixture is shared by all inputs, so the move is played on a copy.
  position next = p;
  apply_move(next, m);
  if (!verify_position(next, error)) fail("\"" + text + "\" leads to a bad position: " + error, p, conf);
  return 0;
}
