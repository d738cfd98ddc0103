/*
 * Makes a game's starting position by drawing and rejecting: each attempt begins with a fresh
 * opening, may follow part of a book line, adds random plies and is then scored by a short search.
 * An attempt that fails has still advanced the generator, so the next one draws something else.
 */
#include "datagen/opening.h"

#include <cstdlib>
#include <vector>

#include "chess/make_move.h"
#include "movegen/movegen.h"

namespace varnik {

namespace {

constexpr int opening_tries = 100;

// False when a ply found no legal move or the last position has none.
bool random_line(position& p, int plies, split_mix& random) {
  for (int ply = 0; ply < plies; ++ply) {
    const std::vector<move> moves = calculate_moves(p);
    if (moves.empty()) return false;
    apply_move(p, moves[random.below(static_cast<unsigned>(moves.size()))]);
  }
  // A line that ends in mate or stalemate leaves no game to play, so it counts as a failure too.
  return !calculate_moves(p).empty();
}

// The first plies (at least one) of a line drawn from the book.
int book_start(position& p, const std::vector<opening_line>& lines, split_mix& random) {
  const opening_line& line = lines[random.below(static_cast<unsigned>(lines.size()))];
  // For a line of 8 moves below(8) gives 0 to 7, so 1 to 8 plies are played. The bound must not be
  // 0: read_opening_lines stores no empty line.
  const unsigned plies = 1 + random.below(static_cast<unsigned>(line.size()));
  for (unsigned ply = 0; ply < plies; ++ply) apply_move(p, line[ply]);
  return static_cast<int>(plies);
}

}  // namespace

opening pick_opening(game_searcher& searcher, split_mix& random, const game_settings& settings) {
  for (int attempt = 0; attempt < opening_tries; ++attempt) {
    opening candidate;
    if (!settings.book_lines.empty()) candidate.plies = book_start(candidate.pos, settings.book_lines, random);
    if (!random_line(candidate.pos, settings.random_plies, random)) continue;
    candidate.plies += settings.random_plies;
    seen_positions seen;
    seen.reset(candidate.pos.hash);
    const calc_result scored = searcher.search(candidate.pos, seen, settings.opening_nodes);
    if (std::abs(scored.score) <= settings.max_opening_score) return candidate;
  }
  return opening{};
}

}  // namespace varnik
