#pragma once
// Gathers the moves played from each position (by games, opening lines or another book) and
// turns them into sorted book rows.
//
// Each move counts a weight (games, or the weight of a line or a foreign entry) and the points
// the mover scored in them (1 a win, 0.5 a draw, 0 a loss, per unit of weight). A move's value is
// its share of the position's weight in percent, times its smoothed score 2 (p + 1) / (n + 2):
// drawn games give the plain share, a winning record up to twice it, a losing one less.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "book/book_row.h"
#include "chess/move.h"
#include "chess/position.h"

namespace varnik {

struct book_options {
  int max_ply = 20;  // moves after this many plies are not entered
  double min_games = 1;  // moves played less often are left out
  unsigned entries_per_row = 4;  // 1 .. 255
};

struct build_counts {
  std::uint64_t positions_written = 0;
  std::uint64_t moves_skipped = 0;  // moves left out by min_games or entries_per_row
};

class book_builder {
 public:
  explicit book_builder(const book_options& options) : options_(options) {}

  const book_options& options() const { return options_; }

  // m must be legal in p. Returns false (nothing added) for a move that is not.
  bool add(const position& p, move m, double weight, double points_per_weight);

  // The rows sorted by unsigned key, entries best first; adds to the counts.
  std::vector<book_row> rows(build_counts& counts) const;

  std::size_t position_count() const { return positions_.size(); }

 private:
  struct move_stats {
    std::uint8_t index;
    std::uint16_t polyglot_move;
    double weight;
    double points;
  };
  struct position_stats {
    std::uint64_t polyglot_key;  // with the standard table
    std::vector<move_stats> moves;
  };
  book_options options_;
  std::unordered_map<std::uint64_t, position_stats> positions_;
};

// Value of a move played with `weight` out of `total` weight in its position, scoring `points`.
std::int16_t move_value(double weight, double points, double total);

// 1-based place of m among the legal moves of p sorted by encoding; 0 when it is not legal.
unsigned legal_move_index(const position& p, move m);

}  // namespace varnik
