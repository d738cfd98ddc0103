#include "search/search.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "chess/make_move.h"
#include "chess/move_facts.h"
#include "chess/piece_values.h"
#include "chess/position.h"
#include "eval/evaluate.h"
#include "eval/pawn_masks.h"
#include "eval/pawn_structure_hash_table.h"
#include "movegen/check_map.h"
#include "movegen/move_generator.h"
#include "movegen/move_validity.h"
#include "movegen/movegen.h"
#include "movegen/see.h"
#include "search/context.h"
#include "search/draw_rules.h"
#include "search/statistics.h"
#include "search/stop_conditions.h"
#include "search/transposition_table.h"
#include "tablebase/probe.h"

namespace varnik {

namespace {

// Depths count depth_per_ply (6) units a ply.
constexpr int plies_left_base = 47;  // plies left at a node: (depth - 47) / 6
constexpr int quiescence_switch_depth = plies_left_base - 1;  // at or below it quiescence takes over
constexpr int razor_plies_left = 2;  // razoring only this close to the horizon
constexpr int razor_margin[razor_plies_left + 1] = {220, 250, 290};
constexpr int futility_plies_left = 3;  // futility pruning only this close
constexpr int futility_margin[futility_plies_left + 1] = {110, 130, 170, 210};
constexpr int null_move_min_depth = 52;  // the null move only above it
constexpr int null_move_reduction = 24;  // four plies
constexpr int null_move_trusted_depth = 77;  // a null-move cut at or below it needs no verification
constexpr int iid_min_depth = 71;  // internal iterative deepening only above it
constexpr int iid_reduction = 12;  // two plies
constexpr int see_pruning_depth = 52;  // quiet moves losing by exchange are pruned up to it
constexpr int lmr_min_depth = 59;  // late move reductions from this depth on
constexpr int lmr_first_move_pv = 5;  // from this move index on in pv nodes
constexpr int lmr_first_move = 3;  // and in the others
constexpr int lmr_reduction_pv = 6;  // one ply
constexpr int lmr_reduction = 12;  // two plies
constexpr int lmr_moves_per_extra_unit = 5;  // one unit more for every five moves beyond the third
constexpr int delta_margin = 50;  // a capture whose value and this stay at alpha is skipped
constexpr std::uint16_t first_quiescence_table_depth = 2;  // the first quiescence ply, which also tries checks
constexpr std::uint16_t quiescence_table_depth = 1;

static_assert(max_search_ply + quiescence_start_depth + 1 < nnue_stack::plies);

// A pawn move to the first two or last two ranks, where a pawn of either side is about to promote.
constexpr bool on_outer_two_ranks(square to) { return to < 16 || to >= 48; }

bool aborted(const context& ctx) { return ctx.abort.load(std::memory_order_relaxed) != 0; }

// Every stop condition of a search is looked at here, inside the node counting: the main
// thread asks its limits every poll_interval nodes.
void poll_limits(context& ctx) {
  if (--ctx.poll_countdown > 0) return;
  ctx.poll_countdown = stop_conditions::poll_interval;
  if (ctx.limits != nullptr) ctx.limits->poll();
}

// Rare (only at the fifty-move limit), so the list lives on the machine stack, in a frame of its
// own: inlined, its two kilobytes would widen the frame of every node.
[[gnu::noinline]] bool has_legal_move(const position& pos, const check_map& checks) {
  move_info moves[move_list_capacity];
  move_info* end = moves;
  calculate_moves(pos, checks, end);
  return end != moves;
}

// The fifty-move rule and bare material end the game at once; returns whether v was set.
bool is_drawn_by_rule(const position& pos, const check_map& checks, int ply, int& v) {
  if (fifty_moves_passed(pos)) {
    // A mate on the hundredth half-move still counts as a mate.
    v = checks.in_check() && !has_legal_move(pos, checks) ? mated_in(ply) : 0;
    return true;
  }
  if (bare_material(pos)) {
    v = 0;
    return true;
  }
  return false;
}

// A move from the table is only a hint: a key collision must not hand an illegal move on.
move checked_table_move(const position& pos, const check_map& checks, move m) {
  return m != no_move && is_valid_move(pos, m, checks) ? m : no_move;
}

bool pawn_on_seventh(const position& pos) {
  const color us = static_cast<color>(pos.side_to_move);
  const bitboard seventh = us == white ? rank_8 >> 16 : rank_1 << 8;
  return (pos.bitboards[us][pawn] & seventh) != 0;
}

bool is_dangerous_pawn_move(const position& pos, move m) {
  const square to = move_target(m);
  if (on_outer_two_ranks(to)) return true;
  const color us = static_cast<color>(pos.side_to_move);
  return (passed_span[us][to] & pos.bitboards[opposite(us)][pawn]) == 0;
}

// The child's table bucket and pawn slot start loading as soon as its keys are known: its
// probe and evaluation come after its check map. Most children in the quiescence search
// are searched, so they are fetched before the decision as well.
void prefetch_for_child(const context& ctx, const position& child) {
  ctx.tt->prefetch(child.hash);
  if (ctx.pawn_table != nullptr) ctx.pawn_table->prefetch(child.pawn_hash);
}

int evaluate_for_search(context& ctx, int ply, const position& pos) {
  if (ctx.network == nullptr) return evaluate({ctx.pawn_table, ctx.stats->pawn_counts(), &ctx.shield_cache}, pos);
  return bounded_network_score(ctx.accumulators.evaluate(*ctx.network, ply, pos));
}

// The network's accumulator of a child follows from its parent's by the move's change.
void record_child(context& ctx, int ply, const position& pos, move m, const position& child) {
  if (ctx.network != nullptr) ctx.accumulators.record_move(*ctx.network, ply + 1, pos, m, child.hash);
}

// What the table holds for a node.
struct table_entry {
  int bound = bound_none;  // a usable bound for the window, or none
  std::int16_t score = 0;
  move best = no_move;  // a hint only: not yet checked against the position
  std::int16_t eval = score_unknown_eval;

  // A usable bound ends the node; at a pv node only an exact one does.
  bool ends_node(bool pv) const { return bound != bound_none && (!pv || bound == bound_exact); }
};

// The table is probed and filled through these, so that the thread counts what it did.
table_entry probe_table(context& ctx, const position& pos, std::uint16_t depth, std::uint8_t ply, int alpha, int beta) {
  const tt_probe found =
      ctx.tt->probe(pos.hash, depth, ply, static_cast<std::int16_t>(alpha), static_cast<std::int16_t>(beta));
  table_entry entry;
  entry.bound = found.bound;
  entry.score = found.score;
  entry.best = found.best_move;
  entry.eval = found.eval;
  ctx.stats->count_probe(entry.bound, entry.best);
  return entry;
}

void store_in_table(context& ctx, const position& pos, std::uint16_t depth, std::uint8_t ply, int score, int alpha,
                    int beta, move best_move, int eval) {
  ctx.stats->count_store(ctx.tt->store(pos.hash, depth, ply, static_cast<std::int16_t>(score),
                                       static_cast<std::int16_t>(alpha), static_cast<std::int16_t>(beta), best_move,
                                       ctx.age, static_cast<std::int16_t>(eval)));
}

void update_killers(context& ctx, int side, int ply, move m) {
  move* pair = ctx.killers[side][ply];
  if (pair[0] != m) {
    pair[1] = pair[0];
    pair[0] = m;
  }
}

// A quiet move cut off: one more cut for it, one more try for every move of the quiet list from
// its start up to and including it (the table move and killers it holds count as well).
void count_history(context& ctx, const position& pos, const move_info* quiet_list, move cut_move) {
  const int side = pos.side_to_move;
  auto cell = [&](move m) -> std::pair<int, square> { return {kind_of(pos.board[move_source(m)]), move_target(m)}; };
  const auto [kind, to] = cell(cut_move);
  ctx.history.cut[side][kind][to] += 1;
  for (const move_info* i = quiet_list; i != nullptr && i < ctx.move_stack.top; ++i) {
    const auto [k, t] = cell(i->m);
    ctx.history.tries[side][k][t] += 1;
    if (i->m == cut_move) break;
  }
}

// The tables' score for a node right after a capture or pawn move (the half-move clock at zero,
// where a win the tables show is a win within the 50-move rule), with no castling right and no
// more pieces than the probe allows, at the probe depth or deeper; false when they are not asked
// or have no answer. A win is a lower bound (a mate found may rank above it), a loss an upper one.
bool probe_tablebases(context& ctx, const position& pos, int ply, int plies_left, int& score, int& bound) {
  const tablebase_use& use = ctx.tablebases;
  if (pos.halfmove_clock != 0 || plies_left + 1 < use.probe_depth || (pos.castle[white] | pos.castle[black]) != 0)
    return false;
  const auto pieces = popcount(pos.bitboards[white][all_pieces] | pos.bitboards[black][all_pieces]);
  if (static_cast<int>(pieces) > use.piece_limit()) return false;
  const auto wdl = tb::probe_wdl(*use.tables, pos);
  if (!wdl) return false;
  ctx.stats->count_tablebase_hit();
  score = tablebase_score(*wdl, use.fifty_move_rule, ply);
  bound = is_tablebase_win(score) ? bound_lower : is_tablebase_win(-score) ? bound_upper : bound_exact;
  return true;
}

// Where the full-width search hands over to the quiescence search.
bool at_horizon(int depth, int ply) { return ply >= max_search_ply || depth <= quiescence_switch_depth; }

// A child's search as search() starts it: at the horizon straight into the quiescence search,
// without first building the frame of a full-width node.
int search_child(context& ctx, int depth, int ply, const position& child, const check_map& checks, int alpha, int beta,
                 unsigned capture_square) {
  if (at_horizon(depth, ply))
    return quiescence(ctx, ply, quiescence_start_depth, child, checks, alpha, beta, score_unknown_eval);
  return search(ctx, depth, ply, child, checks, alpha, beta, false, score_unknown_eval, capture_square);
}

}  // namespace

// Score of one move of the node from the node's side, or score_pruned.
int search_move(context& ctx, int depth, int ply, const position& pos, const check_map& checks, int alpha, int beta,
                int eval, unsigned last_capture_square, bool pv, move m, int move_index, int generator_phase,
                int best) {
  const piece_type moving = kind_of(pos.board[move_source(m)]);
  const piece_type captured = captured_kind(pos, m);

  position child = pos;
  apply_move(child, m);
  prefetch_for_child(ctx, child);
  const auto reversible_plies = static_cast<unsigned>(child.halfmove_clock);
  if (ctx.seen_positions.is_repetition(child.hash, static_cast<unsigned>(ply), reversible_plies)) return 0;
  ctx.seen_positions.set(child.hash, static_cast<unsigned>(ply));
  record_child(ctx, ply, pos, m, child);

  const check_map child_checks = calculate_check_map(child);
  const bool gives_check = child_checks.in_check();
  int d = gives_check ? depth : depth - depth_per_ply;
  bool extended = gives_check;

  const bool dangerous_pawn = moving == pawn && is_dangerous_pawn_move(pos, m);
  if (dangerous_pawn && pv && !extended) {
    d += depth_per_ply;
    extended = true;
  }
  if (pv && !extended && captured != no_piece && move_target(m) == last_capture_square && see(pos, m) >= 0) {
    d += depth_per_ply;
    extended = true;
  }
  const unsigned child_capture_square = captured != no_piece ? move_target(m) : no_capture_square;
  const bool parent_in_check = checks.in_check();

  if (!(pv && move_index == 0)) {
    if (!pv && !extended && generator_phase == move_generator::phase_quiet_moves && !parent_in_check &&
        !dangerous_pawn && (best == -score_infinite || best >= -window_guard)) {
      const int plies_left = (depth - plies_left_base) / depth_per_ply;
      if (plies_left <= futility_plies_left && alpha >= eval + futility_margin[plies_left]) return score_pruned;
      if (d <= see_pruning_depth && see(pos, m) < 0) return score_pruned;
    }
    if (!extended && move_index >= (pv ? lmr_first_move_pv : lmr_first_move) &&
        generator_phase >= move_generator::phase_quiet_moves && !parent_in_check && depth >= lmr_min_depth) {
      const int reduced =
          d - (pv ? lmr_reduction_pv : lmr_reduction) - (move_index - lmr_first_move) / lmr_moves_per_extra_unit;
      const int v = -search_child(ctx, reduced, ply + 1, child, child_checks, -alpha - 1, -alpha, no_capture_square);
      if (v <= alpha) return v;
    }
    const int v = -search_child(ctx, d, ply + 1, child, child_checks, -alpha - 1, -alpha, child_capture_square);
    if (!pv || v <= alpha || v >= beta) return v;
  }
  return -search_child(ctx, d, ply + 1, child, child_checks, -beta, -alpha, child_capture_square);
}

int search(context& ctx, int depth, int ply, const position& pos, const check_map& checks, int alpha, int beta,
           bool null_done, int eval, unsigned last_capture_square) {
  if (at_horizon(depth, ply))
    return quiescence(ctx, ply, quiescence_start_depth, pos, checks, alpha, beta, score_unknown_eval);
  if (aborted(ctx)) return -score_infinite;
  ctx.stats->count_full_width(ply);
  poll_limits(ctx);

  int rule_score = 0;
  if (is_drawn_by_rule(pos, checks, ply, rule_score)) return rule_score;

  const bool pv = alpha + 1 != beta;
  const bool in_check = checks.in_check();
  const int entry_alpha = alpha;
  beta = std::min(beta, mate_in(ply + 1));
  alpha = std::max(alpha, mated_in(ply));
  if (alpha >= beta) return alpha;

  const auto table_depth = static_cast<std::uint16_t>(depth);
  const auto table_ply = static_cast<std::uint8_t>(ply);
  const table_entry entry = probe_table(ctx, pos, table_depth, table_ply, alpha, beta);
  if (entry.ends_node(pv)) return entry.score;
  if (entry.eval != score_unknown_eval) eval = entry.eval;
  move table_move = checked_table_move(pos, checks, entry.best);

  const int plies_left = (depth - plies_left_base) / depth_per_ply;
  const int side = pos.side_to_move;

  int tablebase_value = 0;
  int tablebase_bound = bound_none;
  if (ctx.tablebases.tables != nullptr &&
      probe_tablebases(ctx, pos, ply, plies_left, tablebase_value, tablebase_bound) &&
      (tablebase_bound == bound_exact || (tablebase_bound == bound_lower && tablebase_value >= beta) ||
       (tablebase_bound == bound_upper && tablebase_value <= alpha))) {
    // The window makes the stored bound: a value outside it is still a true bound.
    store_in_table(ctx, pos, table_depth, table_ply, tablebase_value, alpha, beta, no_move, score_unknown_eval);
    return tablebase_value;
  }

  if (!pv && !in_check && eval == score_unknown_eval) {
    eval = evaluate_for_search(ctx, ply, pos);
    // Cache the evaluation for the next visit of this position.
    if (entry.bound == bound_none && table_move == no_move)
      store_in_table(ctx, pos, 0, table_ply, 0, 0, 0, no_move, eval);
  }

  const bool beta_in_window = beta >= -window_guard && beta <= window_guard;

  if (!pv && !in_check && plies_left <= razor_plies_left && eval + razor_margin[plies_left] < beta &&
      table_move == no_move && beta_in_window && !pawn_on_seventh(pos)) {
    const int r = beta - razor_margin[plies_left];
    const int v = quiescence(ctx, ply, quiescence_start_depth, pos, checks, r - 1, r, eval);
    if (v < r) return v;
  }

  if (!pv && !in_check && eval >= beta && !null_done && beta_in_window && depth > null_move_min_depth &&
      pos.material[side].mg != 0) {
    position passed = pos;
    make_null_move(passed, 0);
    if (ctx.network != nullptr) ctx.accumulators.record_null_move(*ctx.network, ply + 1, pos, passed.hash);
    const unsigned old_barrier = ctx.seen_positions.enter_null_window(passed.hash, static_cast<unsigned>(ply));
    const check_map passed_checks = calculate_check_map(passed);
    int v = -search(ctx, depth - null_move_reduction, ply + 1, passed, passed_checks, -beta, -beta + 1, true,
                    score_unknown_eval, no_capture_square);
    ctx.seen_positions.leave_null_window(old_barrier);
    if (v >= beta) {
      if (v > window_guard) v = beta;  // a mate found after passing proves nothing
      if (depth <= null_move_trusted_depth) return v;
      const int w =
          search(ctx, depth - null_move_reduction, ply, pos, checks, alpha, beta, true, eval, last_capture_square);
      if (w >= beta) return v;
    }
  }

  if (table_move == no_move && depth > iid_min_depth) {
    search(ctx, depth - iid_reduction, ply, pos, checks, alpha, beta, true, eval, last_capture_square);
    table_move = checked_table_move(pos, checks, probe_table(ctx, pos, table_depth, table_ply, alpha, beta).best);
  }

  move_generator generator(ctx.move_stack, ctx.history, pos, checks, ctx.killers[side][ply]);
  generator.hash_move = table_move;
  int best = -score_infinite;
  move best_move = no_move;
  int count = 0;
  // The history-sorted quiet list is generated at the stack top by the call that hands out its
  // first move; remembering that spot lets a cut-off count the tries of the whole list prefix.
  const move_info* quiet_list = nullptr;
  for (;;) {
    const move_info* top_before = ctx.move_stack.top;
    const move m = generator.next();
    if (m == no_move) break;
    const int phase = generator.current_phase();
    if (phase == move_generator::phase_quiet_moves && quiet_list == nullptr) quiet_list = top_before;
    const int v =
        search_move(ctx, depth, ply, pos, checks, alpha, beta, eval, last_capture_square, pv, m, count, phase, best);
    ++count;
    if (v <= best) continue;
    best = v;
    if (v <= alpha) continue;
    best_move = m;
    if (v >= beta) {
      if (captured_kind(pos, m) == no_piece) {
        if (phase == move_generator::phase_quiet_moves) count_history(ctx, pos, quiet_list, m);
        update_killers(ctx, side, ply, m);
      }
      break;
    }
    alpha = v;
  }

  if (count == 0) return in_check ? mated_in(ply) : 0;
  if (best == -score_infinite) best = entry_alpha;
  if (!aborted(ctx)) store_in_table(ctx, pos, table_depth, table_ply, best, entry_alpha, beta, best_move, eval);
  return best;
}

int quiescence(context& ctx, int ply, int qdepth, const position& pos, const check_map& checks, int alpha, int beta,
               int eval) {
  if (aborted(ctx)) return -score_infinite;
  ctx.stats->count_quiescence();
  poll_limits(ctx);
  int rule_score = 0;
  if (is_drawn_by_rule(pos, checks, ply, rule_score)) return rule_score;
  if (qdepth == 0) return 0;

  const bool pv = alpha + 1 != beta;
  const bool first = qdepth > quiescence_start_depth - 1;
  const std::uint16_t table_depth = first ? first_quiescence_table_depth : quiescence_table_depth;
  const bool in_check = checks.in_check();
  const int entry_alpha = alpha;
  const int entry_beta = beta;
  const std::uint8_t table_ply = static_cast<std::uint8_t>(std::min(ply, 255));

  const table_entry entry = probe_table(ctx, pos, table_depth, table_ply, alpha, beta);
  if (entry.ends_node(pv)) return entry.score;
  if (entry.eval != score_unknown_eval) eval = entry.eval;
  move table_move = checked_table_move(pos, checks, entry.best);

  int best = -score_infinite;
  if (!in_check) {
    if (eval == score_unknown_eval) eval = evaluate_for_search(ctx, ply, pos);
    if (eval > alpha) {
      if (eval >= beta) {
        if (!aborted(ctx) && entry.bound == bound_none && table_move == no_move)
          store_in_table(ctx, pos, table_depth, table_ply, eval, alpha, beta, no_move, eval);
        return eval;
      }
      alpha = eval;
    }
    best = eval;
  }

  qsearch_move_generator generator(ctx.move_stack, ctx.history, pos, checks, pv, first);
  if (table_move != no_move && (in_check || first || captured_kind(pos, table_move) != no_piece))
    generator.hash_move = table_move;
  move best_move = no_move;
  for (move m = generator.next(); m != no_move; m = generator.next()) {
    const piece_type captured = captured_kind(pos, m);
    position child = pos;
    apply_move(child, m);
    prefetch_for_child(ctx, child);
    const check_map child_checks = calculate_check_map(child);
    const bool gives_check = child_checks.in_check();
    if (captured == no_piece && !in_check && !gives_check) continue;
    if (!pv && !in_check && !gives_check) {
      const bool promoting_pawn = kind_of(pos.board[move_source(m)]) == pawn && on_outer_two_ranks(move_target(m));
      if (!promoting_pawn) {
        const int value = eval + piece_values[captured].mg + delta_margin;
        if (value <= alpha) {
          best = std::max(best, value);
          continue;
        }
      }
    }
    record_child(ctx, ply, pos, m, child);
    const int v = -quiescence(ctx, ply + 1, qdepth - 1, child, child_checks, -beta, -alpha, score_unknown_eval);
    if (v <= best) continue;
    best = v;
    if (v <= alpha) continue;
    best_move = m;
    if (v >= beta) break;
    alpha = v;
  }

  if (best == -score_infinite && in_check) return mated_in(ply);
  if (!aborted(ctx)) store_in_table(ctx, pos, table_depth, table_ply, best, entry_alpha, entry_beta, best_move, eval);
  return best;
}

}  // namespace varnik
