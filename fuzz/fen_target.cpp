// FEN text from anywhere: whatever parse_fen accepts must be a consistent position that writes
// back to a FEN reading the same, and whose legal moves all lead to consistent positions.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/notation.h"
#include "eval/evaluate.h"
#include "fuzz/fuzz_support.h"
#include "movegen/check_map.h"
#include "movegen/move_parser.h"
#include "movegen/move_validity.h"
#include "movegen/movegen.h"
#include "movegen/san.h"
#include "shell/config.h"

namespace {

using namespace varnik;

[[noreturn]] void fail(std::string_view what, std::string_view fen) {
  // A string_view need not end in a NUL, so the length goes along as the precision; a NUL inside
  // the input still cuts the printed text short.
  std::fprintf(stderr, "fuzz_fen: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(fen.size()), fen.data());
  std::abort();
}

// Later failures report the written FEN rather than the input, since by then it is known to read
// back to the same hash.
void check_accepted(const config& conf, const position& p, std::string_view text) {
  std::string error;
  if (!verify_position(p, error)) fail("accepted position fails verification (" + error + ")", text);
  const std::string written = position_to_fen(conf.chess960, p);
  position again;
  if (!parse_fen(conf.chess960, written, again, &error)) fail("written FEN not read back (" + error + ")", written);
  // Compared with the first written FEN, not with the input, so text that parse_fen accepts in
  // another spelling is no failure.
  if (position_to_fen(conf.chess960, again) != written || again.hash != p.hash)
    fail("written FEN reads differently", written);

  pawn_structure_hash_table_stats counts;
  // The score is dropped: the call only has to return without a crash.
  evaluate({nullptr, counts}, p);
  const check_map check = calculate_check_map(p);
  for (const move m : calculate_moves(p)) {
    if (!is_valid_move(p, m, check)) fail("generated move judged invalid: " + move_to_long(p, m, false), written);
    move parsed = no_move;
    const std::string san = move_to_san(p, m);
    if (!parse_move(p, san, parsed, error) || parsed != m) fail("SAN does not read back: " + san, written);
    // Moves are made on a copy, so p and the check map computed from it stay valid for the next
    // move.
    position next = p;
    apply_move(next, m);
    if (!verify_position(next, error)) fail("move " + san + " leads to a bad position (" + error + ")", written);
    // apply_move carries the key along; compute_hash derives it from the position itself, so a
    // missed update shows here.
    if (next.hash != compute_hash(next)) fail("incremental key differs after " + san, written);
    // Generates one ply deeper only to exercise the generator on the new position; the list is
    // dropped.
    calculate_moves(next);
  }
}

}  // namespace

// The same bytes are read under both castling conventions, each into a fresh position; a refusal
// by parse_fen is a normal outcome.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::init_tables_once();
  static config standard;
  static config chess960;
  chess960.chess960 = true;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const config* conf : {&standard, &chess960}) {
    position p;
    std::string error;
    if (parse_fen(conf->chess960, text, p, &error)) check_accepted(*conf, p, text);
  }
  return 0;
}
