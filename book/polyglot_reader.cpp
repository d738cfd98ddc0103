/*
 * Turns a stream of fixed-size entries into moves of a book builder, in two stages. The first
 * reads forward and keeps a list whose keys never fall; the second relies on that order to find a
 * position's entries by binary search. Starting from the initial position, each legal move found
 * is added to the builder and its resulting position queued for the same lookup. Both stages add
 * to the same counts, so the caller should pass one object to both.
 */
#include "book/polyglot_reader.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "chess/make_move.h"
#include "movegen/movegen.h"

namespace varnik {
namespace {

// The first byte ends up most significant: bytes 01 02 give 0x0102, or 258. A count above 8 would
// push the leading bytes out of the value.
std::uint64_t get_big_endian(const unsigned char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

std::string entry_place(const std::string& name, std::uint64_t number) {
  return name + ": entry " + std::to_string(number);
}

}  // namespace

std::vector<polyglot_entry> read_polyglot_entries(std::istream& in, const std::string& name, problem_log& problems,
                                                  polyglot_counts& counts) {
  std::vector<polyglot_entry> entries;
  unsigned char bytes[polyglot_entry_size];
  std::uint64_t number = 0;
  while (true) {
    in.read(reinterpret_cast<char*>(bytes), polyglot_entry_size);
    // A short read fails the stream but still tells how many bytes arrived: 0 is an end on an
    // entry boundary, 1 to 15 a cut-off tail.
    const std::streamsize got = in.gcount();
    if (got == 0) break;
    if (got < static_cast<std::streamsize>(polyglot_entry_size)) {
      problems.report(name, "size is not a whole number of 16-byte entries: the last " + std::to_string(got) +
                                " bytes are skipped");
      break;
    }
    // Counts skipped entries too, so a reported number is the entry's place in the file, from 1.
    ++number;
    ++counts.entries_read;
    const polyglot_entry entry{get_big_endian(bytes, 8), static_cast<std::uint16_t>(get_big_endian(bytes + 8, 2)),
                               static_cast<std::uint16_t>(get_big_endian(bytes + 10, 2)), number};
    // Compares with the last kept key, not the last read: of keys 5, 9, 7, 8, 9 the 7 and 8 are
    // dropped. Equal keys pass, as one position may have several moves.
    if (!entries.empty() && entry.key < entries.back().key) {
      problems.report(entry_place(name, number), "key out of order, skipped");
      ++counts.entries_skipped;
      continue;
    }
    entries.push_back(entry);
  }
  return entries;
}

void import_polyglot(const std::vector<polyglot_entry>& entries, const polyglot_key_table& table,
                     const std::string& name, book_builder& builder, problem_log& problems, polyglot_counts& counts) {
  struct node {
    position p;
    int ply;
  };
  const auto by_key = [](const polyglot_entry& e, std::uint64_t key) { return e.key < key; };
  // Marked before the move is checked, so an illegal move is counted as skipped once and not again
  // as unreached.
  std::vector<bool> used(entries.size(), false);
  std::unordered_set<std::uint64_t> visited;
  std::deque<node> pending;
  const position start;
  if (builder.options().max_ply > 0) pending.push_back(node{start, 0});
  // Marking positions when they are queued, not when expanded, keeps transpositions from entering
  // the queue twice.
  visited.insert(start.hash);
  // Breadth first, so that every position is expanded at the smallest ply it is reached at;
  // no recursion, so a deep or cyclic book cannot exhaust the call stack.
  while (!pending.empty()) {
    // A copy, because pop_front destroys the element that front refers to.
    const node current = pending.front();
    pending.pop_front();
    const std::uint64_t key = polyglot_key(table, current.p);
    auto it = std::lower_bound(entries.begin(), entries.end(), key, by_key);
    for (; it != entries.end() && it->key == key; ++it) {
      used[static_cast<std::size_t>(it - entries.begin())] = true;
      const move m = polyglot_to_move(current.p, it->move);
      if (m == no_move) {
        problems.report(entry_place(name, it->number), "move " + std::to_string(it->move) + " is not legal, skipped");
        ++counts.entries_skipped;
        continue;
      }
      builder.add(current.p, m, it->weight, 0.5);
      // Tested after the add: with max_ply 2, moves at plies 0 and 1 are entered, but the
      // positions after the second are not expanded.
      if (current.ply + 1 >= builder.options().max_ply) continue;
      node next{current.p, current.ply + 1};
      apply_move(next.p, m);
      if (visited.insert(next.p.hash).second) pending.push_back(next);
    }
  }
  // Unreached entries are only counted, with no report for each.
  const auto unreached = static_cast<std::uint64_t>(std::count(used.begin(), used.end(), false));
  counts.entries_skipped += unreached;
}

}  // namespace varnik
