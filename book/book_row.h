#pragma once
// One row of a book file as the tool holds it before writing: a position's key and its moves,
// best first, each a 1-based index into the position's legal moves sorted by encoding.
#include <cstdint>
#include <vector>

namespace varnik {

struct book_row_entry {
  std::uint8_t index;  // 0 = empty entry
  std::int16_t value;
};

struct book_row {
  std::uint64_t key;
  std::vector<book_row_entry> entries;
};

}  // namespace varnik
