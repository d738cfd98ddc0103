#pragma once
// A book file read whole into memory, with the same header rules as the engine's reader
// but a message for every reason a file is refused.
#include <cstdint>
#include <string>
#include <vector>

#include "book/book_row.h"

namespace varnik {

struct book_file {
  unsigned header_size = 0;
  unsigned version = 0;
  unsigned entries_per_row = 0;
  std::vector<book_row> rows;  // in file order, every entry kept (empty ones too)
};

// False with a message when the bytes are no book the engine would accept.
bool decode_book(const std::string& bytes, book_file& book, std::string& error);

// Reads the file and decodes it; false with a message when it cannot be read or is refused.
bool read_book_file(const std::string& path, book_file& book, std::string& error);

}  // namespace varnik
