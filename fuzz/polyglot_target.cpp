// Arbitrary bytes as a Polyglot book for the book tool (read with a fixed made-up key table),
// and the same bytes as the text of a key table: neither may crash, and every entry entered
// into the builder must be a legal move.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "book/book_builder.h"
#include "book/polyglot_key.h"
#include "book/polyglot_reader.h"
#include "book/problem_log.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace varnik;

// splitmix64 numbers: the seed corpus holds entries keyed with this table (fuzz/make_seeds.py).
polyglot_key_table made_up_table() {
  polyglot_key_table table{};
  std::uint64_t state = 0;
  for (auto& key : table) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    key = z ^ (z >> 31);
  }
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::init_tables_once();
  static const polyglot_key_table table = made_up_table();
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  polyglot_key_table parsed{};
  std::string error;
  parse_polyglot_key_table(bytes, parsed, error);

  std::istringstream in(bytes);
  fuzz::null_stream messages;
  problem_log problems(messages);
  polyglot_counts counts;
  const auto entries = read_polyglot_entries(in, "fuzz.bin", problems, counts);
  if (entries.size() > counts.entries_read) {
    std::fprintf(stderr, "fuzz_polyglot: more entries kept than read\n");
    std::abort();
  }
  book_builder builder(book_options{10, 1, 4});
  import_polyglot(entries, table, "fuzz.bin", builder, problems, counts);
  build_counts built;
  builder.rows(built);
  problems.finish();
  return 0;
}
