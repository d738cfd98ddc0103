/*
 * Decodes a book from one string holding the whole file: the header fields are read and checked
 * first, then the remainder is cut into rows of equal size. Reading the file and decoding it are
 * separate, so bytes from any source can go through the same checks. Each refusal sets the message
 * before returning false.
 */
#include "book/book_file.h"

#include <fstream>
#include <iterator>

namespace varnik {
namespace {

// Low byte first: bytes 08 00 give 8. The cast to unsigned char matters because a plain char may
// be signed, and bytes from 0x80 up would then spread sign bits over the result.
unsigned get_u16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

std::uint64_t get_u64(const std::string& bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

bool decode_book(const std::string& bytes, book_file& book, std::string& error) {
  // Drops earlier contents; after a refusal some header fields may be filled in, but there are no
  // rows.
  book = book_file{};
  // The header fields end at byte 4, so at least five bytes must exist before any is read.
  if (bytes.size() <= 4) {
    error = "file of " + std::to_string(bytes.size()) + " bytes is too short for a header";
    return false;
  }
  book.header_size = get_u16(bytes, 0);
  book.version = get_u16(bytes, 2);
  book.entries_per_row = static_cast<unsigned char>(bytes[4]);
  // Rows start at the stated header size, so a longer header is accepted and its extra bytes are
  // passed over.
  if (book.header_size <= 4 || book.header_size > bytes.size()) {
    error = "header size " + std::to_string(book.header_size) + " is not between 5 and the file size " +
            std::to_string(bytes.size());
    return false;
  }
  if (book.version != 1) {
    error = "version " + std::to_string(book.version) + " is not 1";
    return false;
  }
  if (book.entries_per_row == 0) {
    error = "0 entries per row";
    return false;
  }
  // An 8-byte key and 3 bytes per entry: 4 entries make a row of 20 bytes.
  const std::size_t row_size = 8 + 3 * std::size_t{book.entries_per_row};
  const std::size_t body = bytes.size() - book.header_size;
  // Ensures that the loop below never reads past the end; an empty body passes and gives a book
  // without rows.
  if (body % row_size != 0) {
    error = std::to_string(body) + " bytes after the header are not a whole number of " + std::to_string(row_size) +
            "-byte rows";
    return false;
  }
  book.rows.reserve(body / row_size);
  for (std::size_t at = book.header_size; at < bytes.size(); at += row_size) {
    book_row row{get_u64(bytes, at), {}};
    for (unsigned i = 0; i < book.entries_per_row; ++i) {
      const std::size_t entry = at + 8 + 3 * i;
      // The value is signed: bytes FF FF become -1.
      row.entries.push_back(
          book_row_entry{static_cast<std::uint8_t>(bytes[entry]),
                         static_cast<std::int16_t>(static_cast<std::uint16_t>(get_u16(bytes, entry + 1)))});
    }
    book.rows.push_back(std::move(row));
  }
  return true;
}

bool read_book_file(const std::string& path, book_file& book, std::string& error) {
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) {
    error = "cannot read " + path;
    return false;
  }
  return decode_book(bytes, book, error);
}

}  // namespace varnik
