// Arbitrary bytes as the opening book file: opening it and looking up positions must never
// read out of bounds, and every move it offers must be legal.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/notation.h"
#include "fuzz/fuzz_support.h"
#include "movegen/move_parser.h"
#include "movegen/movegen.h"
#include "search/simple_book.h"
#include "shell/config.h"

namespace {

using namespace varnik;

// The start and the first plies of common openings, so that a seed book can hold their keys.
std::vector<position> probe_positions() {
  config conf;
  std::vector<position> positions;
  position p;
  parse_fen(conf.chess960, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", p);
  positions.push_back(p);
  for (const char* text : {"e4", "e5", "Nf3", "Nc6", "Bb5"}) {
    move m = no_move;
    std::string error;
    if (!parse_move(p, text, m, error)) break;
    apply_move(p, m);
    positions.push_back(p);
  }
  return positions;
}

std::string scratch_directory() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("varnik-fuzz-book-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::init_tables_once();
  static const std::vector<position> positions = probe_positions();
  static const std::string directory = scratch_directory();
  {
    std::ofstream file(directory + "varnik.book", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  simple_book book(directory);
  if (!book.is_open()) return 0;
  std::uint64_t choice = size;
  for (const position& p : positions) {
    const std::vector<book_entry> entries = book.get_entries(p);
    for (const book_entry& e : entries) {
      if (!is_legal_by_generation(p, e.m)) {
        std::fprintf(stderr, "fuzz_simple_book: illegal book move %u\n", static_cast<unsigned>(e.m));
        std::abort();
      }
    }
    const move chosen = choose_book_move(entries, choice++);
    if (entries.empty() != (chosen == no_move)) {
      std::fprintf(stderr, "fuzz_simple_book: choice does not match the entries\n");
      std::abort();
    }
  }
  return 0;
}
