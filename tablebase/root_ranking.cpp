#include "tablebase/root_ranking.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "chess/make_move.h"
#include "chess/move_facts.h"
#include "movegen/check_map.h"
#include "movegen/movegen.h"
#include "tablebase/probe.h"

namespace varnik::tb {

namespace {

// The 50-move rule ends the game once 100 plies pass without a capture or pawn move.
constexpr int fifty_move_plies = 100;

struct move_rank {
  move m = no_move;
  int wdl = 0;  // from the root's side, the rule applied
  int distance = 0;  // plies from the root to the next capture or pawn move, signed as the value
};

bool is_mated(const position& p) {
  const check_map check = calculate_check_map(p);
  return check.in_check() && count_legal_moves(p, check) == 0;
}

// The move's distance from the root: one ply more than the distance after it, or the distance of
// the move itself when it captures or moves a pawn.
std::optional<int> distance_of(const tablebases& tables, const position& root, move m) {
  position child = root;
  apply_move(child, m);
  if (is_mated(child)) return 1;
  if (is_irreversible(root, m)) {
    const auto wdl = probe_wdl(tables, child);
    if (!wdl) return std::nullopt;
    return dtz_of_zeroing_move(-*wdl);
  }
  const auto dtz = probe_dtz(tables, child);
  if (!dtz) return std::nullopt;
  const int distance = -*dtz;
  return distance + (distance > 0) - (distance < 0);
}

// A distance a file stores in moves rather than plies may be a ply short of the real one.
constexpr int distance_rounding_plies = 1;

// The value a distance stands for, seen from a half-move clock: a win or loss whose zeroing move
// may come after the rule has ended the game is the rule's class.
int value_of(int distance, int halfmove_clock, bool fifty_move_rule) {
  if (distance == 0) return 0;
  const int sign = distance > 0 ? 1 : -1;
  if (!fifty_move_rule) return 2 * sign;
  return std::abs(distance) + distance_rounding_plies + halfmove_clock <= fifty_move_plies ? 2 * sign : sign;
}

}  // namespace

bool rank_root_moves(const tablebases& tables, const position& root, bool fifty_move_rule, move* moves, unsigned count,
                     root_ranking& ranking) {
  if (count == 0 || count > move_list_capacity || !in_table_range(tables, root)) return false;
  std::array<move_rank, move_list_capacity> ranks;
  for (unsigned i = 0; i < count; ++i) {
    const auto distance = distance_of(tables, root, moves[i]);
    if (!distance) return false;
    ranks[i] = {moves[i], value_of(*distance, root.halfmove_clock, fifty_move_rule), *distance};
  }
  int best = -2;
  for (unsigned i = 0; i < count; ++i) best = std::max(best, ranks[i].wdl);
  // The kept moves first; among them (all wins, all draws or all losses) by distance: the
  // quickest win, the longest loss (the most negative) first. A stable insertion sort, which
  // needs no buffer: the driver allocates nothing once it starts.
  const auto goes_before = [best](const move_rank& a, const move_rank& b) {
    if ((a.wdl == best) != (b.wdl == best)) return a.wdl == best;
    return a.wdl == best && a.distance < b.distance;
  };
  for (unsigned i = 1; i < count; ++i) {
    const move_rank next = ranks[i];
    unsigned j = i;
    for (; j > 0 && goes_before(next, ranks[j - 1]); --j) ranks[j] = ranks[j - 1];
    ranks[j] = next;
  }
  unsigned kept = 0;
  while (kept < count && ranks[kept].wdl == best) ++kept;
  unsigned at_best_distance = 1;
  while (at_best_distance < kept && ranks[at_best_distance].distance == ranks[0].distance) ++at_best_distance;
  // A win the rule seems to spoil may still be one: the distance may be a ply shorter or longer.
  // Only the quickest moves can save it (and only the longest resistance can save a loss it seems
  // to bless), so those alone are kept; any other move gives the rule the game.
  if (best == 1 || best == -1) kept = at_best_distance;
  ranking.wdl = best;
  ranking.kept = kept;
  ranking.at_best_distance = at_best_distance;
  for (unsigned i = 0; i < ranking.kept; ++i) moves[i] = ranks[i].m;
  return true;
}

}  // namespace varnik::tb
