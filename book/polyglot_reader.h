#pragma once
// Reads a Polyglot book (16-byte big-endian entries: key, move, weight, learn; sorted by key)
// and enters it into a book builder by walking the tree of its moves from the start position.
// The input is untrusted: a trailing partial entry and entries whose key breaks the ascending
// order are reported and skipped; a move that is not legal in the position reached is reported
// and skipped. Each entry's weight counts as that many drawn games.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "book/book_builder.h"
#include "book/polyglot_entry.h"
#include "book/polyglot_key.h"
#include "book/problem_log.h"

namespace varnik {

struct polyglot_counts {
  std::uint64_t entries_read = 0;  // whole entries in the file
  std::uint64_t entries_skipped = 0;  // out of order, illegal or not reached from the start
};

// The entries in ascending key order; the others are reported and counted as skipped.
std::vector<polyglot_entry> read_polyglot_entries(std::istream& in, const std::string& name, problem_log& problems,
                                                  polyglot_counts& counts);

// Walks from the start position up to the builder's maximum ply.
void import_polyglot(const std::vector<polyglot_entry>& entries, const polyglot_key_table& table,
                     const std::string& name, book_builder& builder, problem_log& problems, polyglot_counts& counts);

}  // namespace varnik
