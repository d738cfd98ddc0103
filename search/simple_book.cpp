/*
 * Looks a position up in a sorted file of fixed-size rows and picks one of the moves found. open()
 * checks the header and derives the row size and row count, on which get_entries() bases its
 * binary search by hash. Both read through read_at(), which moves the one shared stream, so
 * lookups on one object must not overlap. choose_book_move() needs no file and works on the
 * returned list.
 */
#include "search/simple_book.h"

#include <algorithm>

#include "chess/position.h"
#include "movegen/movegen.h"

namespace varnik {
namespace {

constexpr const char* book_file_name = "varnik.book";
constexpr unsigned max_entries_per_row = 255;
// Entries per row come from one byte, so the largest row has 8 + 3 * 255 = 773 bytes.
constexpr std::size_t max_row_size = 8 + 3 * max_entries_per_row;

// The file is little-endian whatever the machine; bytes are assembled one by one.
std::uint64_t read_u64(const unsigned char* bytes) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}
unsigned read_u16(const unsigned char* bytes) { return bytes[0] | (static_cast<unsigned>(bytes[1]) << 8); }

}  // namespace

simple_book::simple_book(const std::string& directory) { open(directory); }

simple_book::~simple_book() = default;

void simple_book::close() {
  if (file_.is_open()) file_.close();
  file_.clear();
  open_ = false;
  header_size_ = 0;
  entries_per_row_ = 0;
  row_size_ = 0;
  row_count_ = 0;
  path_.clear();
}

bool simple_book::open(const std::string& directory) {
  close();
  file_.open(directory + book_file_name, std::ios::in | std::ios::binary);
  if (!file_.is_open()) {
    close();
    return false;
  }
  file_.seekg(0, std::ios::end);
  const std::streamoff end = file_.tellg();
  file_.seekg(0, std::ios::beg);
  if (!file_ || end <= 4) {
    close();
    return false;
  }
  const std::uint64_t file_size = static_cast<std::uint64_t>(end);

  unsigned char header[5];
  if (!read_at(0, header, sizeof header)) {
    close();
    return false;
  }
  const std::uint64_t header_size = read_u16(header);
  const unsigned version = read_u16(header + 2);
  const unsigned entries_per_row = header[4];
  const std::uint64_t row_size = 3 * std::uint64_t{entries_per_row} + 8;
  // With 4 entries a row takes 20 bytes: a 16-byte header and a 216-byte file give 10 rows, while
  // 217 bytes are refused.
  if (header_size <= 4 || header_size > file_size || version != 1 || entries_per_row == 0 ||
      (file_size - header_size) % row_size != 0) {
    close();
    return false;
  }
  header_size_ = header_size;
  entries_per_row_ = entries_per_row;
  row_size_ = row_size;
  row_count_ = (file_size - header_size) / row_size;
  path_ = directory + book_file_name;
  open_ = true;
  return true;
}

bool simple_book::read_at(std::uint64_t offset, unsigned char* bytes, std::size_t count) {
  // A read past the end leaves the fail bit set, and seekg would then fail too.
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
  if (!file_) return false;
  file_.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
  return file_.gcount() == static_cast<std::streamsize>(count);
}

std::vector<book_entry> simple_book::get_entries(const position& p) {
  std::vector<book_entry> result;
  if (!open_) return result;

  unsigned char row[max_row_size];
  std::uint64_t lo = 0;
  std::uint64_t hi = row_count_;
  bool found = false;
  std::uint64_t row_offset = 0;
  // The key can only be in rows lo to hi - 1; a book without rows skips the loop with found still
  // false.
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    row_offset = header_size_ + row_size_ * mid;
    // A file that changed under us gives no (or fewer) entries, never garbage.
    if (!read_at(row_offset, row, 8)) return result;
    const std::uint64_t key = read_u64(row);
    if (key < p.hash) {
      lo = mid + 1;
    } else if (key > p.hash) {
      hi = mid;
    } else {
      found = true;
      break;
    }
  }
  if (!found || !read_at(row_offset + 8, row + 8, 3 * std::size_t{entries_per_row_})) return result;

  std::vector<move> legal = calculate_moves(p);
  std::sort(legal.begin(), legal.end());
  for (unsigned i = 0; i < entries_per_row_; ++i) {
    const unsigned char* entry = row + 8 + 3 * i;
    const unsigned index = entry[0];
    // Index 0 would wrap around in index - 1, and one above the list's size would read past its
    // end.
    if (index == 0 || index > legal.size()) continue;
    // The bytes F1 FF read as 65521 and become -15 here.
    const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(read_u16(entry + 1)));
    result.push_back(book_entry{legal[index - 1], value});
  }
  return result;
}

move choose_book_move(const std::vector<book_entry>& entries, std::uint64_t random_number) {
  if (entries.empty()) return no_move;
  // With values 10, -3 and -8 the limit is 10 - 15 = -5, so count is 2 and a random number of 7
  // takes entry 1, the one of -3. Counting instead of collecting relies on the list running from
  // best to worst.
  const int first_value = entries[0].value;
  std::uint64_t count = 1;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].value >= book_choice_floor && entries[i].value >= first_value - book_choice_margin) ++count;
  }
  return entries[random_number % count].m;
}

}  // namespace varnik
