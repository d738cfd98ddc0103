#pragma once
// Enters the games of a PGN input into a book builder. Each game counts once per move it
// played, with the points of its result for the mover (an unfinished game "*" as a draw).
// Malformed games are reported with their game number and line and skipped; so are games
// from a set-up position or of another variant.
#include <cstdint>
#include <istream>
#include <string>

#include "book/book_builder.h"
#include "book/problem_log.h"

namespace varnik {

struct import_counts {
  std::uint64_t games_read = 0;  // entered into the book
  std::uint64_t games_skipped = 0;  // reported and left out
};

void import_pgn(std::istream& in, const std::string& name, book_builder& builder, problem_log& problems,
                import_counts& counts);

}  // namespace varnik
