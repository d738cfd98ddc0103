/*
 * Builds a whole book in memory and then writes it in one call. Each row's values are first scaled
 * to weights, then the rows are flattened into one sorted list, and last each entry is laid out as
 * 16 bytes. The sort gives the ascending keys that read_polyglot_entries demands.
 */
#include "book/polyglot_writer.h"

#include <algorithm>
#include <limits>

#include "book/byte_file.h"

namespace varnik {
namespace {

constexpr unsigned heaviest_weight = std::numeric_limits<std::uint16_t>::max();

// Sends the highest of the low `bytes` bytes first, so 258 in two bytes becomes 01 02; higher bits
// are dropped.
void put_big_endian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

std::vector<std::uint16_t> polyglot_weights(const std::vector<book_row_entry>& entries) {
  int best = 0;
  for (const book_row_entry& entry : entries) best = std::max<int>(best, entry.value);
  // Values 60, 40 and 0 give the factor 65535 / 60 = 1092 and the weights 65520, 43680 and 1. With
  // no positive value, or no entries, best stays 0 and the factor 1 avoids a division by zero.
  const unsigned factor = best > 0 ? heaviest_weight / static_cast<unsigned>(best) : 1;
  std::vector<std::uint16_t> weights;
  weights.reserve(entries.size());
  for (const book_row_entry& entry : entries)
    weights.push_back(static_cast<std::uint16_t>(entry.value > 0 ? static_cast<unsigned>(entry.value) * factor : 1));
  return weights;
}

std::vector<polyglot_entry> polyglot_entries(const std::vector<book_row>& rows) {
  std::vector<polyglot_entry> entries;
  for (const book_row& row : rows) {
    const std::vector<std::uint16_t> weights = polyglot_weights(row.entries);
    for (std::size_t i = 0; i < row.entries.size(); ++i)
      entries.push_back(polyglot_entry{row.polyglot_key, row.entries[i].polyglot_move, weights[i], 0});
  }
  // Stable: moves of equal weight stay in the order the row ranks them.
  std::stable_sort(entries.begin(), entries.end(), [](const polyglot_entry& a, const polyglot_entry& b) {
    return a.key != b.key ? a.key < b.key : a.weight > b.weight;
  });
  // Numbered only now, since sorting moves entries between rows' places; until here the number is
  // 0.
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].number = i + 1;
  return entries;
}

std::string encode_polyglot(const std::vector<polyglot_entry>& entries) {
  std::string out;
  out.reserve(entries.size() * polyglot_entry_size);
  for (const polyglot_entry& entry : entries) {
    // The field order and widths match the offsets 0, 8 and 10 that the reader decodes; the
    // entry's number is not stored.
    put_big_endian(out, entry.key, 8);
    put_big_endian(out, entry.move, 2);
    put_big_endian(out, entry.weight, 2);
    put_big_endian(out, 0, 4);  // learn
  }
  return out;
}

bool write_polyglot_book(const std::string& path, const std::vector<book_row>& rows, std::string& error) {
  return write_byte_file(path, encode_polyglot(polyglot_entries(rows)), error);
}

}  // namespace varnik
