#pragma once
// One row of a book file as the tool holds it before writing: a position's key and its moves,
// best first, each a 1-based index into the position's legal moves sorted by encoding. Rows the
// builder makes also carry the position's key and each move in the Polyglot form, so that a
// Polyglot book can be written from the very same rows.
#include <cstdint>
#include <vector>

namespace varnik {

struct book_row_entry {
  std::uint8_t index;  // 0 = empty entry
  std::int16_t value;
  std::uint16_t polyglot_move = 0;
};

struct book_row {
  std::uint64_t key;
  std::vector<book_row_entry> entries;
  std::uint64_t polyglot_key = 0;
};

}  // namespace varnik
