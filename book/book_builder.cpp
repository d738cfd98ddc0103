/*
 * Gathers weighted results of moves by position and turns them into sorted book rows. Calls to add
 * check each move against the legal ones and sum its weight and points under the position's hash;
 * rows then scores the sums, drops weak moves and keeps the best of each position. Scoring waits
 * until rows because a move's value depends on the total weight of its position, which each
 * further add can change.
 */
#include "book/book_builder.h"

#include <algorithm>
#include <cmath>

#include "book/polyglot_key.h"
#include "movegen/movegen.h"

namespace varnik {

// One-based place of the move among the legal moves in sorted order, with 0 for a move that is not
// legal. Sorting makes the number independent of the generator's order, so whoever decodes it must
// sort the same way.
unsigned legal_move_index(const position& p, move m) {
  if (m == no_move) return 0;
  std::vector<move> legal = calculate_moves(p);
  std::sort(legal.begin(), legal.end());
  const auto it = std::lower_bound(legal.begin(), legal.end(), m);
  if (it == legal.end() || *it != m) return 0;
  return static_cast<unsigned>(it - legal.begin()) + 1;
}

// Share of the position's weight in percent, times a score where 1 is even. The extra point and
// two extra games pull small samples towards even: weight 8, points 6 and total 10 give 2 * 7 / 10
// = 1.4, then 80 * 1.4 = 112.
std::int16_t move_value(double weight, double points, double total) {
  // Written as negated comparisons so that NaN is refused too.
  if (!(total > 0) || !(weight > 0)) return 0;
  const double smoothed_score = 2 * (points + 1) / (weight + 2);
  const double value = std::round(100 * weight / total * smoothed_score);
  // Clamped before the cast, since converting an out-of-range double to an integer is undefined.
  return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

bool book_builder::add(const position& p, move m, double weight, double points_per_weight) {
  // Checked before the map is touched, so a refused move leaves no empty position behind.
  const unsigned index = legal_move_index(p, m);
  // Indices are one byte; no legal position has more than 218 moves.
  if (index == 0 || index > 255 || !(weight >= 0)) return false;
  const auto [found, fresh] = positions_.try_emplace(p.hash);
  if (fresh) found->second.polyglot_key = polyglot_key(standard_polyglot_keys(), p);
  std::vector<move_stats>& moves = found->second.moves;
  const auto it = std::find_if(moves.begin(), moves.end(), [&](const move_stats& s) { return s.index == index; });
  if (it == moves.end()) {
    moves.push_back(
        move_stats{static_cast<std::uint8_t>(index), move_to_polyglot(p, m), weight, weight * points_per_weight});
  } else {
    // Weight 2 at 0.5 and then weight 1 at 1 add up to weight 3 and points 2.
    it->weight += weight;
    it->points += weight * points_per_weight;
  }
  return true;
}

std::vector<book_row> book_builder::rows(build_counts& counts) const {
  struct candidate {
    std::uint8_t index;
    std::uint16_t polyglot_move;
    std::int16_t value;
    double weight;
  };
  std::vector<book_row> result;
  result.reserve(positions_.size());
  std::vector<candidate> candidates;
  for (const auto& [key, stats] : positions_) {
    const std::vector<move_stats>& moves = stats.moves;
    double total = 0;
    // Includes the moves dropped below, so the shares of the kept ones need not add up to 100
    // percent.
    for (const move_stats& s : moves) total += s.weight;
    candidates.clear();
    for (const move_stats& s : moves) {
      // The second test drops moves of zero weight even when min_games is 0.
      if (s.weight < options_.min_games || !(s.weight > 0)) {
        ++counts.moves_skipped;
        continue;
      }
      candidates.push_back(candidate{s.index, s.polyglot_move, move_value(s.weight, s.points, total), s.weight});
    }
    if (candidates.empty()) continue;
    // Best first; equal values by weight, then by encoding order, so the output is reproducible.
    std::sort(candidates.begin(), candidates.end(), [](const candidate& a, const candidate& b) {
      if (a.value != b.value) return a.value > b.value;
      if (a.weight != b.weight) return a.weight > b.weight;
      return a.index < b.index;
    });
    const std::size_t kept = std::min<std::size_t>(candidates.size(), options_.entries_per_row);
    // Moves cut by the row limit count as skipped too.
    counts.moves_skipped += candidates.size() - kept;
    book_row row{key, {}, stats.polyglot_key};
    for (std::size_t i = 0; i < kept; ++i)
      row.entries.push_back(book_row_entry{candidates[i].index, candidates[i].value, candidates[i].polyglot_move});
    result.push_back(std::move(row));
  }
  // Makes the order of the rows independent of the map's iteration order.
  std::sort(result.begin(), result.end(), [](const book_row& a, const book_row& b) { return a.key < b.key; });
  counts.positions_written += result.size();
  return result;
}

}  // namespace varnik
