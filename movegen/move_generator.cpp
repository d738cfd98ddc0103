/*
 * Hands out a position's moves through two state machines over phase: each next() call resumes at
 * the stage the last one reached and loops until a stage yields a move. Captures, quiet moves and
 * deferred captures share one region of the thread's stack, from start upwards, and deferred_end
 * marks the part that survives when a used list is cut off. The caller sets hash_move before the
 * first call and destroys deeper generators before the next one, because the stack top doubles as
 * the end of the current list.
 */
#include "movegen/move_generator.h"

#include "chess/bitboard.h"
#include "chess/move_facts.h"
#include "chess/move_sort.h"
#include "movegen/move_validity.h"
#include "movegen/movegen.h"
#include "movegen/see.h"

namespace varnik {
phased_move_generator_base::phased_move_generator_base(varnik::move_stack& stack_ref, const move_history& counts,
                                                       const position& p, const check_map& check)
    : stack(stack_ref),
      history(counts),
      start(stack_ref.top),
      cur(stack_ref.top),
      pos(p),
      checks(check),
      deferred_end(stack_ref.top) {}

// Gives the region back from whatever phase was reached, so generators on one stack must be
// destroyed in the reverse order of their construction.
phased_move_generator_base::~phased_move_generator_base() { stack.top = start; }

move_info* phased_move_generator_base::list_end() const { return stack.top; }

void phased_move_generator_base::set_history_keys(move_info* first, move_info* last) const {
  const int side = pos.side_to_move;
  for (move_info* i = first; i < last; ++i) {
    const int kind = kind_of(pos.board[move_source(i->m)]);
    const square to = move_target(i->m);
    const std::uint64_t cut = history.cut[side][kind][to];
    const std::uint64_t tries = history.tries[side][kind][to];
    // Shifting before dividing keeps the fraction: 3 cutoffs in 4 tries give (3 << 24) / 4 =
    // 12582912, where 3 / 4 alone would be 0. A ratio of 1 gives 1 << 24, which fits the 32-bit
    // key.
    i->sort = static_cast<std::int32_t>(static_cast<std::uint32_t>((cut << 24) / (tries != 0 ? tries : 1)));
  }
}

// The generators write without bound checks; a list only goes where a whole one fits.
void phased_move_generator_base::generate_captures() {
  move_info* first = stack.top;
  move_info* last = first;
  if (stack.room() >= static_cast<unsigned>(move_list_capacity)) calculate_moves_captures(pos, checks, last);
  sort_moves(first, last);
  cur = first;
  stack.top = last;
}

void phased_move_generator_base::generate_quiet_moves(bool only_checks) {
  move_info* first = stack.top;
  move_info* last = first;
  if (stack.room() >= static_cast<unsigned>(move_list_capacity)) {
    if (only_checks) {
      calculate_moves_noncaptures<true>(pos, checks, last);
    } else {
      calculate_moves_noncaptures<false>(pos, checks, last);
    }
  }
  // The quiet generators do not write the sort field, unlike the capture generator, so without
  // this step stale values would decide the order.
  set_history_keys(first, last);
  sort_moves(first, last);
  cur = first;
  stack.top = last;
}

// Only a capture of a lower-ranked piece by a higher-ranked one can lose material.
bool phased_move_generator_base::is_losing_capture(move m, int& see_value) const {
  const int moving = kind_of(pos.board[move_source(m)]);
  const int captured = captured_kind(pos, m);
  // An equal or higher victim returns before any exchange is computed and leaves see_value
  // untouched: a pawn taking a queen stops here, a queen taking a pawn goes on to see().
  if (captured >= moving) return false;
  see_value = see(pos, m);
  return see_value < 0;
}

// A table move can come from another position whose key matched by chance; such a move is
// never handed out, since making it would corrupt the position.
bool phased_move_generator_base::is_hash_move_playable() const {
  return hash_move != no_move && is_valid_move(pos, hash_move, checks);
}

// Inline here: the inner loop of both generators' capture phases.
inline move phased_move_generator_base::next_capture(bool keep_losing) {
  while (cur < list_end()) {
    const move m = (cur++)->m;
    if (m == hash_move) continue;
    int see_value = 0;
    if (is_losing_capture(m, see_value)) {
      // The deferred move is written into the front of the list being read. cur has already passed
      // this entry, so unread moves are not overwritten: if the first two captures lose, they fill
      // slots 0 and 1 while cur stands at 2.
      if (keep_losing) defer(m, see_value);
      continue;
    }
    return m;
  }
  return no_move;
}

// Lowering the top drops the quiet list and cur returns to the region's base, so the
// quiet_moves_tried pointers mean nothing from here on.
void phased_move_generator_base::begin_deferred() {
  cur = start;
  stack.top = deferred_end;
  sort_moves(start, deferred_end);
  phase = phase_deferred_captures;
}

move_generator::move_generator(varnik::move_stack& stack_ref, const move_history& counts, const position& p,
                               const check_map& check, const move* killer_pair)
    : phased_move_generator_base(stack_ref, counts, p, check), killers(killer_pair) {}

move_generator::~move_generator() = default;

// A killer comes from another node, so it needs the full validity test, after the cheap refusals.
// En passant is tested by itself because it captures although its target is empty.
bool move_generator::is_killer_playable(move killer) const {
  if (killer == no_move || killer == hash_move) return false;
  // Quiet here and now: an occupied target rules it out, even a Chess960 castling onto the own rook.
  if (pos.board[move_target(killer)] != 0 || is_enpassant(killer)) return false;
  return is_valid_move(pos, killer, checks);
}

move move_generator::next() {
  for (;;) {
    switch (phase) {
      case phase_hash_move:
        phase = phase_generate_captures;
        if (is_hash_move_playable()) return hash_move;
        break;
      case phase_generate_captures:
        generate_captures();
        phase = phase_captures;
        break;
      case phase_captures:
        if (const move m = next_capture(true); m != no_move) return m;
        // Cuts off the used captures but keeps the deferred ones below the top; the quiet list
        // will start right above them.
        stack.top = deferred_end;
        phase = phase_first_killer;
        break;
      case phase_first_killer:
        phase = phase_second_killer;
        // Copied because killers points to the caller's array, which may change while the returned
        // move is searched; the later comparisons need the value seen here.
        killer_snapshot[0] = killers[0];
        if (is_killer_playable(killer_snapshot[0])) return killer_snapshot[0];
        break;
      case phase_second_killer:
        phase = phase_generate_quiet_moves;
        killer_snapshot[1] = killers[1];
        // Without the first comparison a pair holding the same move twice would hand it out twice.
        if (killer_snapshot[1] != killer_snapshot[0] && is_killer_playable(killer_snapshot[1]))
          return killer_snapshot[1];
        break;
      case phase_generate_quiet_moves:
        cur = deferred_end;
        generate_quiet_moves(false);
        phase = phase_quiet_moves;
        break;
      case phase_quiet_moves:
        while (cur < list_end()) {
          const move m = (cur++)->m;
          if (m == hash_move || m == killer_snapshot[0] || m == killer_snapshot[1]) continue;
          return m;
        }
        begin_deferred();
        break;
      case phase_deferred_captures:
        if (cur < deferred_end) return (cur++)->m;
        phase = phase_done;
        break;
      case phase_done:
        return no_move;
    }
  }
}

qsearch_move_generator::qsearch_move_generator(varnik::move_stack& stack_ref, const move_history& counts,
                                               const position& p, const check_map& check, bool losing, bool checks_too)
    : phased_move_generator_base(stack_ref, counts, p, check), search_losing(losing), with_checks(checks_too) {}

qsearch_move_generator::~qsearch_move_generator() = default;

move qsearch_move_generator::next() {
  const bool in_check = checks.in_check();
  for (;;) {
    switch (phase) {
      case phase_hash_move:
        phase = phase_generate_captures;
        if (is_hash_move_playable()) return hash_move;
        break;
      case phase_generate_captures:
        generate_captures();
        phase = phase_captures;
        break;
      case phase_captures:
        // In check losing captures are kept, since one of them may be the only way out. If they
        // are dropped instead, deferred_end stays at start and the deferred phase finds an empty
        // list.
        if (const move m = next_capture(in_check || search_losing); m != no_move) return m;
        if (in_check || with_checks) {
          stack.top = deferred_end;
          generate_quiet_moves(!in_check);
          phase = phase_quiet_moves;
        } else {
          begin_deferred();
        }
        break;
      case phase_quiet_moves:
        while (cur < list_end()) {
          const move m = (cur++)->m;
          if (m == hash_move) continue;
          // A quiet check that loses the moving piece is not worth a quiescence node.
          if (in_check || search_losing || see(pos, m) >= 0) return m;
        }
        begin_deferred();
        break;
      case phase_deferred_captures:
        if (cur < deferred_end) return (cur++)->m;
        phase = phase_done;
        break;
      default:  // done; the killer stages never come up here
        return no_move;
    }
  }
}

}  // namespace varnik
