#include "search/root_moves.h"

#include <algorithm>
#include <span>

#include "chess/make_move.h"
#include "chess/position.h"
#include "eval/evaluate.h"
#include "movegen/check_map.h"
#include "movegen/movegen.h"
#include "search/search_request.h"
#include "search/seen_positions.h"
#include "tablebase/root_ranking.h"

namespace varnik {

namespace {

// Whether the move, or any reply to it, brings back a position of the game.
bool allows_repetition(const position& root, move m, const seen_positions& game) {
  position child = root;
  apply_move(child, m);
  if (game.is_repetition(child.hash, 1, static_cast<unsigned>(child.halfmove_clock))) return true;
  move_info replies[move_list_capacity];
  move_info* replies_end = replies;
  calculate_moves(child, calculate_check_map(child), replies_end);
  for (const move_info* r = replies; r != replies_end; ++r) {
    position after = child;
    apply_move(after, r->m);
    if (game.is_repetition(after.hash, 2, static_cast<unsigned>(after.halfmove_clock))) return true;
  }
  return false;
}

// The moves a won root may play, moved to the front of its ranked moves; returns how many. The
// search scores a bare won ending such as KBNvK about the same everywhere and may wander, and late
// in the ending the 50-move rule leaves only the quickest moves, which may lead back to where the
// game has been. So a won root keeps the moves that let no position of the game recur, and only
// the quickest once the game has repeated a position or when every winning move lets one recur:
// each of those brings the next capture, pawn move or mate nearer, so from then on no position
// reached after that point recurs, and none from before more than once more.
unsigned winning_moves_to_play(const position& root, const seen_positions& game, move* moves,
                               const tb::root_ranking& ranking) {
  const bool repeated = game.has_repeated(static_cast<unsigned>(root.halfmove_clock));
  const unsigned candidates = repeated ? ranking.at_best_distance : ranking.kept;
  unsigned kept = 0;
  for (unsigned i = 0; i < candidates; ++i)
    if (!allows_repetition(root, moves[i], game)) moves[kept++] = moves[i];
  return kept != 0 ? kept : ranking.at_best_distance;
}

// A root in the tables keeps only the moves that hold its best value, ordered by the tables'
// distances, and the search chooses among them: a won ending goes on to its win within the
// 50-move rule, and no win or draw the tables show is given away. Returns whether it did.
bool narrow_by_tablebases(root_list& roots, const position& root, const seen_positions& game,
                          const tablebase_use& use) {
  const int pieces = static_cast<int>(popcount(root.bitboards[white][all_pieces] | root.bitboards[black][all_pieces]));
  if (roots.count == 0 || pieces > use.piece_limit()) return false;
  move moves[move_list_capacity];
  for (unsigned i = 0; i < roots.count; ++i) moves[i] = roots.records[i].m;
  tb::root_ranking ranking;
  if (!tb::rank_root_moves(*use.tables, root, use.fifty_move_rule, moves, roots.count, ranking)) return false;
  roots.count = ranking.wdl > 0 ? winning_moves_to_play(root, game, moves, ranking) : ranking.kept;
  for (unsigned i = 0; i < roots.count; ++i) {
    roots.records[i] = root_record{};
    roots.records[i].m = roots.records[i].pv[0] = moves[i];
  }
  return true;
}

}  // namespace

root_list make_root_list(const position& root, const seen_positions& game, const search_request& request,
                         move table_move, bool& table_move_first) {
  move_info generated[move_list_capacity];
  move_info* generated_end = generated;
  calculate_moves(root, calculate_check_map(root), generated_end);
  order_root_moves(std::span<move_info>(generated, generated_end), root);

  root_list roots;
  for (const move_info* g = generated; g != generated_end; ++g) {
    if (!request.allows(g->m)) continue;
    root_record& r = roots.records[roots.count++];
    r.m = g->m;
    r.pv[0] = g->m;
  }
  // The tables' order stands: the table's move may be a slower way to the same result.
  if (request.tablebases.tables != nullptr && narrow_by_tablebases(roots, root, game, request.tablebases)) {
    table_move_first = false;
    return roots;
  }
  const auto end = roots.records.begin() + roots.count;
  const auto found = std::find_if(roots.records.begin(), end, [&](const root_record& r) { return r.m == table_move; });
  table_move_first = table_move != no_move && found != end;
  if (table_move_first) std::rotate(roots.records.begin(), found, found + 1);
  return roots;
}

unsigned place_record(root_list& roots, unsigned i, const root_record& updated, unsigned lines) {
  unsigned j = i;
  while (j > 0 && (j >= lines || roots.records[j - 1].score < updated.score)) {
    roots.records[j] = roots.records[j - 1];
    --j;
  }
  roots.records[j] = updated;
  return j;
}

}  // namespace varnik
