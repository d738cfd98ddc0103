#pragma once
// Reader of the opening book "varnik.book" in the program's directory. The file stays open
// and rows are read on demand; a missing or malformed file simply means no book.
//
// Layout, little-endian: header_size (u16, > 4, at most the file size), version (u16, 1),
// entries per row D (u8, > 0), rest of the header ignored; then rows of 8 + 3 * D bytes sorted
// by key: the 64-bit Zobrist key, then D entries of a 1-based index into the position's legal
// moves sorted by encoding (u8, 0 = empty) and a value (s16), best entry first.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "chess/move.h"

namespace varnik {

struct position;

struct book_entry {
  move m;
  std::int16_t value;
};

class simple_book {
 public:
  simple_book() = default;
  explicit simple_book(const std::string& directory);
  virtual ~simple_book();
  simple_book(const simple_book&) = delete;
  simple_book& operator=(const simple_book&) = delete;

  // Closes any open book, then opens directory + "varnik.book" and checks its header.
  bool open(const std::string& directory);
  bool is_open() const { return open_; }
  // The file of the open book; empty when none is open.
  const std::string& path() const { return path_; }
  void close();

  // The book's moves for the position, best first; empty when it has none. Every move is legal.
  std::vector<book_entry> get_entries(const position& p);

 private:
  bool read_at(std::uint64_t offset, unsigned char* bytes, std::size_t count);

  std::ifstream file_;
  bool open_ = false;
  std::uint64_t header_size_ = 0;
  unsigned entries_per_row_ = 0;
  std::uint64_t row_size_ = 0;
  std::uint64_t row_count_ = 0;
  std::string path_;
};

// The window of the choice: a further entry is a candidate when its value is at least the floor
// and at most the margin below the first entry's; a worse move is never played from the book.
constexpr int book_choice_floor = -29;
constexpr int book_choice_margin = 15;

// The choice rule the front-ends share: the first entry plus every further entry inside the
// window, counted from the start; random_number modulo that count picks one. No move for an
// empty list.
move choose_book_move(const std::vector<book_entry>& entries, std::uint64_t random_number);

}  // namespace varnik
