// Arbitrary bytes as a tablebase file: the first byte picks the material and the kind of file,
// the rest is the file. Whatever the bytes, reading the header may only refuse them, and a
// header that passes must let every probe read inside the bytes and return, whatever it returns.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chess/fen.h"
#include "fuzz/fuzz_support.h"
#include "tablebase/material.h"
#include "tablebase/table_layout.h"
#include "tablebase/tablebases.h"
#include "tablebase/value_store.h"

namespace {

using namespace varnik;
using namespace varnik::tb;

struct target_table {
  const char* name;
  table_kind kind;
  // Positions of the material with the side named first as white; each is probed as it stands
  // and with the colours exchanged.
  const char* fens[2];
};

// Pawnless with three single pieces leading, with the two kings leading, pawns of one colour and
// of both, symmetric tables; win/draw/loss and distance files.
constexpr target_table targets[] = {
    {"KQvK", table_kind::wdl, {"8/8/8/3k4/8/8/1Q6/K7 w - - 0 1", "7k/8/8/8/4Q3/8/8/K7 b - - 0 1"}},
    {"KQvK", table_kind::dtz, {"8/8/8/3k4/8/8/1Q6/K7 w - - 0 1", "7k/8/8/8/4Q3/8/8/K7 b - - 0 1"}},
    {"KRRvK", table_kind::wdl, {"8/8/8/3k4/8/8/1RR5/K7 w - - 0 1", "7k/8/8/8/4R3/8/7R/K7 b - - 0 1"}},
    {"KPvK", table_kind::wdl, {"8/8/8/3k4/8/8/1P6/K7 w - - 0 1", "7k/8/8/8/4P3/8/8/K7 b - - 0 1"}},
    {"KPvK", table_kind::dtz, {"8/8/8/3k4/8/8/1P6/K7 w - - 0 1", "7k/8/8/8/4P3/8/8/K7 b - - 0 1"}},
    {"KBvKB", table_kind::wdl, {"8/8/8/3k4/5b2/8/1B6/K7 w - - 0 1", "7k/8/8/8/4B3/8/b7/K7 b - - 0 1"}},
    {"KRvKR", table_kind::dtz, {"8/8/8/3k4/5r2/8/1R6/K7 w - - 0 1", "7k/8/8/8/4R3/8/5r2/K7 b - - 0 1"}},
    {"KBvKP", table_kind::dtz, {"8/8/8/3k4/5p2/8/1B6/K7 w - - 0 1", "7k/8/8/8/4B3/8/5p2/K7 b - - 0 1"}},
};
constexpr std::size_t target_count = sizeof(targets) / sizeof(targets[0]);

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_tablebase: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::init_tables_once();
  if (size == 0) return 0;
  const target_table& target = targets[data[0] % target_count];
  const std::uint8_t* bytes = data + 1;
  const std::size_t length = size - 1;
  const auto m = parse_material(target.name);
  check(m.has_value(), "bad target name");

  table_layout layout;
  std::string error;
  if (!read_table_layout(bytes, length, *m, target.kind, layout, error)) {
    check(!error.empty(), "a refused file without a reason");
    return 0;
  }
  // Entries spread over every part, the first and the last among them.
  const int sides = target.kind == table_kind::wdl ? layout.sides : 1;
  for (int file = 0; file < layout.files; ++file)
    for (int side = 0; side < sides; ++side) {
      const table_part& part = layout.parts[file][side];
      const std::uint64_t entries = part.order.entries;
      for (std::uint64_t k = 0; k <= 32; ++k) decode_value(part.values, bytes, length, (entries - 1) * k / 32);
    }
  for (const char* fen : target.fens)
    for (const bool swapped : {false, true}) {
      position p;
      const std::string text = swapped ? mirror_fen(std::string(fen).substr(0, std::string(fen).rfind(" 0 1"))) : fen;
      check(parse_fen(false, text, p), "bad target position");
      for (const int wdl : {-2, -1, 1, 2}) {
        const table_read read = read_table(layout, *m, bytes, length, p, swapped, target.kind, wdl);
        if (target.kind == table_kind::wdl && read.status == read_status::ok)
          check(read.value >= -2 && read.value <= 2, "a value outside -2..2");
        if (target.kind == table_kind::wdl) break;
      }
    }
  return 0;
}
