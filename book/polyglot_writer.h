#pragma once
// Writes the tool's rows as a Polyglot book for other programs: one entry per kept move, keys by
// the standard table, sorted by key and, within a key, by weight, heaviest first; learn is 0.
//
// A move's weight is its value times the largest whole factor that keeps the row's best value
// within 16 bits, so the weights stand in the very ratios of the values (a reader that shares
// them out gets the percentages varnik-book gives). A kept move never weighs 0, which readers
// take as "never play": a value of 0 or less weighs 1.
#include <cstdint>
#include <string>
#include <vector>

#include "book/book_row.h"
#include "book/polyglot_entry.h"

namespace varnik {

// The weights of a row's entries, in their order.
std::vector<std::uint16_t> polyglot_weights(const std::vector<book_row_entry>& entries);

// The entries of the rows, sorted; `number` is the entry's place in the file.
std::vector<polyglot_entry> polyglot_entries(const std::vector<book_row>& rows);

// The bytes of a Polyglot book holding the entries in their order.
std::string encode_polyglot(const std::vector<polyglot_entry>& entries);

// Writes the rows' entries to `path`; false with a message when the file cannot be written.
bool write_polyglot_book(const std::string& path, const std::vector<book_row>& rows, std::string& error);

}  // namespace varnik
