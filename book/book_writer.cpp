/*
 * Serialises sorted book rows into one byte string of fixed-size rows and passes it to
 * write_byte_file, so nothing reaches the disk before the whole book is encoded.
 */
#include "book/book_writer.h"

#include <cstdint>

#include "book/byte_file.h"

namespace varnik {
namespace {

void put_u16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xff));
  out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void put_u64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string encode_book(unsigned entries_per_row, const std::vector<book_row>& rows) {
  std::string out;
  // With 4 entries a row takes 8 + 3 * 4 = 20 bytes, so 100 rows make 8 + 2000 bytes.
  out.reserve(book_header_size + rows.size() * (8 + 3 * entries_per_row));
  put_u16(out, book_header_size);
  put_u16(out, book_version);
  out.push_back(static_cast<char>(entries_per_row));
  // The fields above fill 5 bytes; the zeros added here make the rows start at offset 8.
  out.resize(book_header_size, '\0');
  for (const book_row& row : rows) {
    put_u64(out, row.key);
    for (unsigned i = 0; i < entries_per_row; ++i) {
      // Short rows are padded to keep the row size fixed; entries beyond entries_per_row are
      // dropped.
      const book_row_entry entry = i < row.entries.size() ? row.entries[i] : book_row_entry{0, 0};
      out.push_back(static_cast<char>(entry.index));
      put_u16(out, static_cast<std::uint16_t>(entry.value));
    }
  }
  return out;
}

bool write_book(const std::string& path, unsigned entries_per_row, const std::vector<book_row>& rows,
                std::string& error) {
  return write_byte_file(path, encode_book(entries_per_row, rows), error);
}

}  // namespace varnik
