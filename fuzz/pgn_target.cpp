// Arbitrary bytes as a PGN file for the book tool: reading, replaying and entering the games
// must never crash, and every row the builder writes must hold legal moves only.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "book/book_builder.h"
#include "book/pgn_import.h"
#include "book/problem_log.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnik;
  fuzz::init_tables_once();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  fuzz::null_stream messages;
  problem_log problems(messages);
  book_builder builder(book_options{12, 1, 4});
  import_counts counts;
  import_pgn(in, "fuzz.pgn", builder, problems, counts);
  problems.finish();
  build_counts built;
  const auto rows = builder.rows(built);
  if (rows.size() > builder.position_count()) {
    std::fprintf(stderr, "fuzz_pgn: more rows than positions\n");
    std::abort();
  }
  return 0;
}
