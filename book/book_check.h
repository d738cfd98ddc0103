#pragma once
// Validates a book file the way the engine will use it: header rules, keys strictly ascending,
// entries best first, and every entry a legal move of its position. The positions are found by
// walking from the start position through every legal move that leads to a position of the
// book; rows that no such walk reaches cannot be checked and are listed with their raw entries.
#include <cstdint>
#include <ostream>

#include "book/book_file.h"
#include "book/problem_log.h"

namespace varnik {

struct check_counts {
  std::uint64_t rows = 0;
  std::uint64_t rows_reached = 0;
  std::uint64_t entries = 0;  // non-empty entries of the reached rows
};

// Prints every reached position (FEN and its entries in SAN with values) and then the rows not
// reached; problems go to `problems`.
check_counts check_book(const book_file& book, std::ostream& out, problem_log& problems);

}  // namespace varnik
