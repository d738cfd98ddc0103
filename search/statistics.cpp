/*
 * Sums, merges and prints the node and table counters of a search. The counters of the current
 * search are kept apart from the running totals: accumulate() adds the former to the latter, and
 * reset(false) then clears them for the next search. report_text() adds the current entries to the
 * total itself, so it belongs before accumulate(); afterwards the same entries would be counted
 * twice until the reset. Both text functions build their result in the one member stream, so two
 * threads must not call them on the same record together.
 */
#include "search/statistics.h"

#include <algorithm>
#include <iomanip>
#include <numeric>

namespace varnik {

namespace {

// n * 1,000,000 / us without overflowing the intermediate product.
std::uint64_t per_second(std::uint64_t n, std::uint64_t us) {
  // Common factors are cancelled before multiplying: n 3000 and us 2000 become 3 and 2, then
  // 1000000 and 2 share 2, giving 3 * 500000 / 1 = 1500000. us must not be zero.
  const std::uint64_t g = std::gcd(n, us);
  n /= g;
  us /= g;
  const std::uint64_t g2 = std::gcd(std::uint64_t{1000000}, us);
  return n * (1000000 / g2) / (us / g2);
}

// Prints nothing for a zero whole, which would otherwise divide zero by zero.
void percentage(std::ostream& out, std::uint64_t part, std::uint64_t whole) {
  if (whole != 0) out << " (" << 100.0 * static_cast<double>(part) / static_cast<double>(whole) << "%)";
}

}  // namespace

std::uint64_t node_statistics::full_width() const {
  std::uint64_t sum = 0;
  for (const std::uint64_t& counter : full_width_by_ply_) sum += read(counter);
  return sum;
}

// Ties go to the deeper ply: counts 5, 9, 9 give ply 2. The test for zero keeps an empty record at
// ply 0 instead of letting equal zeros carry it to the last ply.
int node_statistics::busiest() const {
  int best = 0;
  for (int ply = 0; ply < ply_count; ++ply)
    if (full_width_at(ply) != 0 && full_width_at(ply) >= full_width_at(best)) best = ply;
  return best;
}

// Scans from the deep end, so gaps do not matter: with nodes at plies 0, 1 and 3 this gives 3,
// while seldepth() stops at the gap and gives 1.
int node_statistics::max_depth() const {
  for (int ply = ply_count - 1; ply >= 0; --ply)
    if (full_width_at(ply) != 0) return ply;
  return 0;
}

// Looks one ply ahead and stops before the last index, so the read stays inside the array; ply 0
// itself is not tested.
int node_statistics::seldepth() const {
  int depth = 0;
  while (depth < ply_count - 1 && full_width_at(depth + 1) != 0) ++depth;
  return depth;
}

// The table and pawn counts are read as plain fields, so the thread that owns the other record
// must have stopped counting. Totals are not merged.
void node_statistics::add_counts(const node_statistics& other) {
  for (int ply = 0; ply < ply_count; ++ply) full_width_by_ply_[static_cast<unsigned>(ply)] += other.full_width_at(ply);
  quiescence_nodes_ += other.quiescence_nodes();
  tablebase_hits_ += other.tablebase_hits();
  table_.entries += other.table_.entries;
  table_.hits += other.table_.hits;
  table_.best_moves += other.table_.best_moves;
  table_.misses += other.table_.misses;
  table_.index_collisions += other.table_.index_collisions;
  pawns_.hits += other.pawns_.hits;
  pawns_.misses += other.pawns_.misses;
}

std::string node_statistics::report_text(std::uint64_t capacity, duration elapsed) {
  // str("") drops the old text and clear() resets the error flags; the stream needs both before it
  // is reused.
  text_.str("");
  text_.clear();
  std::ostream& out = text_;
  const std::uint64_t all = nodes();
  out << "\nNode stats:\n";
  out << "  Total:             " << std::setw(11) << all << "\n";
  out << "  Full-width:        " << std::setw(11) << full_width() << "\n";
  out << "  Busiest/max depth: " << std::setw(6) << busiest() << " / " << std::setw(2) << max_depth() << "\n";
  out << "  Quiescence:        " << std::setw(11) << quiescence_nodes() << "\n";
  // per_second() divides by the ticks as an unsigned number, so a zero time would divide by zero
  // and a negative one would turn into a huge value.
  const bool timed = !elapsed.empty() && !elapsed.is_infinity() && !elapsed.is_negative();
  if (all > 0 && timed)
    out << "  Nodes per second:  " << std::setw(11) << per_second(all, static_cast<std::uint64_t>(elapsed.ticks()))
        << "\n";
  if (all > 0 && !elapsed.is_infinity())
    out << "  Time per node:     " << std::setw(8) << elapsed.nanoseconds() / static_cast<std::int64_t>(all) << " ns\n";

  const transposition_table_stats& t = table_;
  const std::uint64_t entries = total_entries_ + t.entries;
  // count_probe() puts a lookup into exactly one of these three, so their percentages add up to
  // 100.
  const std::uint64_t lookups = t.hits + t.misses + t.best_moves;
  out << "\nTransposition table stats:\n";
  out << "- Number of entries: " << std::setw(11) << entries;
  // Entries add up over several searches and may exceed the capacity; the share is capped at 100%.
  percentage(out, std::min(entries, capacity), capacity);
  out << "\n- Lookup misses:     " << std::setw(11) << t.misses;
  percentage(out, t.misses, lookups);
  out << "\n- Lookup hits:       " << std::setw(11) << t.hits;
  percentage(out, t.hits, lookups);
  out << "\n- Lookup best moves: " << std::setw(11) << t.best_moves;
  percentage(out, t.best_moves, lookups);
  out << "\n- Index collisions:  " << std::setw(11) << t.index_collisions << "\n";

  const pawn_structure_hash_table_stats& p = pawns_;
  out << "\nPawn structure hash table stats:\n";
  out << "- Hits:     " << std::setw(11) << p.hits;
  percentage(out, p.hits, p.hits + p.misses);
  out << "\n- Misses:   " << std::setw(11) << p.misses;
  percentage(out, p.misses, p.hits + p.misses);
  out << "\n\n";
  return text_.str();
}

// Leaves the current counts in place, so a second call before reset() would add them again.
void node_statistics::accumulate(duration elapsed) {
  total_entries_ += table_.entries;
  total_full_width_ += full_width();
  total_quiescence_ += quiescence_nodes_;
  total_tablebase_hits_ += tablebase_hits_;
  total_time_ += elapsed;
}

void node_statistics::reset(bool all) {
  full_width_by_ply_.fill(0);
  quiescence_nodes_ = 0;
  tablebase_hits_ = 0;
  table_ = {};
  pawns_ = {};
  if (all) {
    total_entries_ = 0;
    total_full_width_ = 0;
    total_quiescence_ = 0;
    total_tablebase_hits_ = 0;
    total_time_ = duration();
  }
}

std::string node_statistics::totals_text() {
  text_.str("");
  text_.clear();
  std::ostream& out = text_;
  const std::uint64_t sum = total_full_width_ + total_quiescence_;
  out << "\nNode stats:\n";
  out << "  Total:            " << std::setw(14) << sum << "\n";
  out << "  Full-width:       " << std::setw(14) << total_full_width_ << "\n";
  out << "  Quiescence:       " << std::setw(14) << total_quiescence_ << "\n";
  // A zero sum would divide by zero in the time per node, and an infinite total time gives no
  // meaningful rate, so both lines are left out.
  if (sum != 0 && !total_time_.is_infinity()) {
    if (!total_time_.empty() && !total_time_.is_negative())
      out << "  Nodes per second: " << per_second(sum, static_cast<std::uint64_t>(total_time_.ticks())) << "\n";
    out << "  Time per node:    " << total_time_.nanoseconds() / static_cast<std::int64_t>(sum) << " ns\n";
  }
  out << "\n";
  return text_.str();
}

}  // namespace varnik
