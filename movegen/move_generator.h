#pragma once
// Phased move generators: one move per call, in the order the search should try them, each
// group generated only when the earlier ones are used up. Lists live on the search thread's
// move stack; a generator gives its region back when destroyed, so generators nest like the
// search's recursion.
#include <cstdint>

#include "chess/move.h"
#include "chess/position.h"
#include "movegen/check_map.h"
#include "movegen/move_history.h"
#include "movegen/move_stack.h"

namespace varnik {

class phased_move_generator_base {
 public:
  // The stages in the order they run; the quiescence generator has no killer stages. The search
  // compares a stage with phase_quiet_moves, so the numbers are part of the interface.
  enum phase_id : int {
    phase_hash_move = 0,
    phase_generate_captures = 1,
    phase_captures = 2,  // losing ones deferred (or dropped)
    phase_first_killer = 3,
    phase_second_killer = 4,
    phase_generate_quiet_moves = 5,
    phase_quiet_moves = 6,  // by history
    phase_deferred_captures = 7,
    phase_done = 8,
  };

  virtual ~phased_move_generator_base();
  // The next move to try; 0 once exhausted (and on every later call).
  virtual move next() = 0;

  phased_move_generator_base(const phased_move_generator_base&) = delete;
  phased_move_generator_base& operator=(const phased_move_generator_base&) = delete;

  int current_phase() const { return phase; }

  // Set by the caller after construction (the table's move for the position, or 0); returned
  // first when it is legal here, and skipped in the later phases.
  move hash_move = no_move;

 protected:
  phased_move_generator_base(varnik::move_stack& stack, const move_history& history, const position& p,
                             const check_map& checks);

  // Gives every quiet move of [first, last) its history key.
  void set_history_keys(move_info* first, move_info* last) const;
  // The captures of the position, sorted, as the list to walk from `start`.
  void generate_captures();
  // The quiet moves (or only those that may give check), keyed and sorted, at the stack top.
  void generate_quiet_moves(bool only_checks);
  // Whether the capture just read loses material by exchange; its see value goes to see_value.
  bool is_losing_capture(move m, int& see_value) const;
  // Queues a losing capture with its exchange value as key.
  void defer(move m, int see_value) { *deferred_end++ = move_info{m, see_value}; }
  bool is_hash_move_playable() const;
  // The next capture of the list that is not the hash move and loses nothing by exchange, or
  // no_move once the list is used up. A losing capture is deferred when keep_losing, else dropped.
  move next_capture(bool keep_losing);
  // After the quiet moves: the deferred captures, sorted, are handed out next.
  void begin_deferred();
  // End of the list being walked: the stack top, above which deeper nodes push and pop.
  move_info* list_end() const;

  varnik::move_stack& stack;
  const move_history& history;
  phase_id phase = phase_hash_move;
  move_info* start;
  move_info* cur;
  const position& pos;
  const check_map& checks;
  move_info* deferred_end;
};

// The full-width search's generator: every stage in turn.
class move_generator final : public phased_move_generator_base {
 public:
  // killer_pair: the two killers of the side to move at this node's ply.
  move_generator(varnik::move_stack& stack, const move_history& history, const position& p, const check_map& checks,
                 const move* killer_pair);
  ~move_generator() override;
  move next() override;

  // In the quiet phase: the quiet moves handed out or skipped so far, from the start of the
  // history-sorted list up to and including the last one returned (for the history counts).
  const move_info* quiet_moves_tried_begin() const { return deferred_end; }
  const move_info* quiet_moves_tried_end() const { return cur; }

 private:
  bool is_killer_playable(move killer) const;
  const move* killers;
  move killer_snapshot[2] = {no_move, no_move};  // the killers as read in the killer phases
};

// The quiescence search's generator: hash move, captures (losing ones only when in check or
// search_losing, then last), quiet moves when in check (every evasion) or with_checks (quiet
// moves that may give check and do not lose the piece).
class qsearch_move_generator final : public phased_move_generator_base {
 public:
  qsearch_move_generator(varnik::move_stack& stack, const move_history& history, const position& p,
                         const check_map& checks, bool search_losing, bool with_checks);
  ~qsearch_move_generator() override;
  move next() override;

 private:
  bool search_losing;
  bool with_checks;
};

}  // namespace varnik
