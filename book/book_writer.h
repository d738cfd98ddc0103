#pragma once
// Writes rows in the layout the engine's book reader expects: an 8-byte header (header size,
// version 1, entries per row D, padding), then rows of key + D entries (index, value), all
// little-endian, rows sorted by unsigned key, empty entries zero.
#include <string>
#include <vector>

#include "book/book_row.h"

namespace varnik {

constexpr unsigned book_header_size = 8;
constexpr unsigned book_version = 1;

// The bytes of a book file; rows must be sorted by key and hold at most entries_per_row entries.
std::string encode_book(unsigned entries_per_row, const std::vector<book_row>& rows);

// Writes encode_book to `path`; false with a message when the file cannot be written.
bool write_book(const std::string& path, unsigned entries_per_row, const std::vector<book_row>& rows,
                std::string& error);

}  // namespace varnik
