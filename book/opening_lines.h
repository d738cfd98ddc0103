#pragma once
// Opening lines as text, the source of the default book: one line per row, a relative weight
// followed by the moves in SAN from the start position (move numbers allowed), e.g.
//   12  e4 e5 Nf3 Nc6 Bb5 a6
// "#" starts a comment. Every line counts as `weight` drawn games through each of its moves.
// A line with a bad weight or a move that does not parse is reported with its line and skipped.
#include <istream>
#include <string>

#include "book/book_builder.h"
#include "book/pgn_import.h"
#include "book/problem_log.h"

namespace varnik {

constexpr std::size_t max_line_length = 4096;

// Counts each accepted line as one game read.
void import_opening_lines(std::istream& in, const std::string& name, book_builder& builder, problem_log& problems,
                          import_counts& counts);

}  // namespace varnik
