/*
 * Breadth-first walk over a loaded book from the start position, which gives row keys the board
 * they stand for, as an entry index means nothing without the legal moves of its position. Keys
 * are first compared and copied for binary search; the queue then holds positions whose rows were
 * found. The flags in `reached`, parallel to the rows, keep a row from being queued twice and pick
 * out the rows for the raw listing at the end.
 */
#include "book/book_check.h"

#include <algorithm>
#include <deque>
#include <iomanip>
#include <sstream>
#include <vector>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "movegen/movegen.h"
#include "movegen/san.h"
#include "shell/config.h"

namespace varnik {
namespace {

std::string hex_key(std::uint64_t key) {
  std::ostringstream text;
  text << "0x" << std::hex << std::setw(16) << std::setfill('0') << key;
  return text.str();
}

// Row place by key in the sorted part of the book; -1 when absent.
long find_row(const std::vector<std::uint64_t>& keys, std::uint64_t key) {
  // With equal keys this finds the first one, so a later duplicate is never reached and ends up in
  // the raw listing.
  const auto it = std::lower_bound(keys.begin(), keys.end(), key);
  return it != keys.end() && *it == key ? static_cast<long>(it - keys.begin()) : -1;
}

}  // namespace

check_counts check_book(const book_file& book, std::ostream& out, problem_log& problems) {
  check_counts counts;
  counts.rows = book.rows.size();
  std::vector<std::uint64_t> keys;
  keys.reserve(book.rows.size());
  for (std::size_t i = 0; i < book.rows.size(); ++i) {
    keys.push_back(book.rows[i].key);
    if (i > 0 && book.rows[i].key <= book.rows[i - 1].key)
      problems.report("row " + std::to_string(i + 1),
                      "key " + hex_key(book.rows[i].key) + " is not above the key before");
  }
  // The engine's binary search needs sorted keys; look-ups below assume them too.
  const bool sorted = std::is_sorted(keys.begin(), keys.end());

  const config conf;
  std::vector<bool> reached(book.rows.size(), false);
  std::deque<position> pending;
  const position start;
  pending.push_back(start);
  // Unsorted keys make binary search meaningless, so the walk is dropped and every row is listed
  // as not reached.
  const long start_row = sorted ? find_row(keys, start.hash) : -1;
  if (start_row >= 0) reached[static_cast<std::size_t>(start_row)] = true;
  else pending.clear();
  while (!pending.empty()) {
    const position p = pending.front();
    pending.pop_front();
    // Only positions whose row was found are queued, so the result cannot be -1 here.
    const std::size_t row_index = static_cast<std::size_t>(find_row(keys, p.hash));
    const book_row& row = book.rows[row_index];
    ++counts.rows_reached;
    std::vector<move> legal = calculate_moves(p);
    std::sort(legal.begin(), legal.end());

    std::string line = position_to_fen(conf.chess960, p) + " :";
    const std::string place = "row " + std::to_string(row_index + 1) + " (" + position_to_fen(conf.chess960, p) + ")";
    // The largest 16-bit value, so the first entry can never count as out of order; equal values
    // are allowed too.
    int previous_value = 32767;
    bool any = false;
    for (const book_row_entry& entry : row.entries) {
      if (entry.index == 0) continue;
      // Indexes are 1-based: with 20 legal moves, 20 is the last one and 21 is reported, without
      // being counted or compared by value.
      if (entry.index > legal.size()) {
        problems.report(place, "entry index " + std::to_string(entry.index) + " beyond the " +
                                   std::to_string(legal.size()) + " legal moves");
        continue;
      }
      ++counts.entries;
      if (entry.value > previous_value) problems.report(place, "entries not best first");
      previous_value = entry.value;
      line += (any ? ", " : " ") + move_to_san(p, legal[entry.index - 1]) + " " + std::to_string(entry.value);
      any = true;
    }
    if (!any) line += " (no entries)";
    out << line << '\n';

    // Follows all legal moves, not just those with entries, since a row may be reachable only
    // through a move the book leaves out.
    for (const move m : legal) {
      position next = p;
      apply_move(next, m);
      const long next_row = find_row(keys, next.hash);
      if (next_row < 0 || reached[static_cast<std::size_t>(next_row)]) continue;
      // Marked when queued rather than when taken out, so transpositions into one position queue
      // it once and the walk ends.
      reached[static_cast<std::size_t>(next_row)] = true;
      pending.push_back(next);
    }
  }

  for (std::size_t i = 0; i < book.rows.size(); ++i) {
    if (reached[i]) continue;
    std::string line = "not reached " + hex_key(book.rows[i].key) + " :";
    for (const book_row_entry& entry : book.rows[i].entries) {
      if (entry.index != 0) line += " #" + std::to_string(entry.index) + " " + std::to_string(entry.value);
    }
    out << line << '\n';
  }
  return counts;
}

}  // namespace varnik
