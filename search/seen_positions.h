#pragma once
// Hashes of the positions since the last irreversible game move, followed by the positions of
// the line being searched; used to score repetitions as draws.
#include <array>
#include <cstdint>

#include "chess/score_bounds.h"

namespace varnik {

class seen_positions {
 public:
  static constexpr unsigned slot_count = 210;
  // The search writes up to count + max_search_ply - 1; the game part is kept at or below this count so that
  // no write of the search can run past the slots. Older game positions are dropped to keep it.
  static constexpr unsigned max_game_count = slot_count - max_search_ply;

  // A new game: every slot cleared, slot 0 = the start position.
  void reset(std::uint64_t hash);
  // After a capture or pawn move: no earlier position can recur.
  void restart(std::uint64_t hash);
  // Any other game move (and the root move being searched). When the game part is full the
  // oldest position is dropped, so repetitions with it are no longer seen.
  void push(std::uint64_t hash);
  // The search records the position after a move made at ply.
  void set(std::uint64_t hash, unsigned ply);
  // Whether the position after a move at ply equals one an even number (at least four) of
  // plies earlier, not looking behind the barrier nor more than reversible_plies back (the
  // position's half-move clock: no position before a capture or a pawn move can recur).
  bool is_repetition(std::uint64_t hash, unsigned ply, unsigned reversible_plies = slot_count) const;
  // Whether a position of the game (within its last reversible_plies plies) occurred in it twice.
  bool has_repeated(unsigned reversible_plies) const;
  // A null move at ply: records the position and hides everything before it from the
  // repetition test; returns the old barrier for `leave_null_window`.
  unsigned enter_null_window(std::uint64_t hash, unsigned ply);
  void leave_null_window(unsigned old_barrier) { barrier_ = old_barrier; }

  unsigned count() const { return count_; }
  unsigned barrier() const { return barrier_; }
  std::uint64_t slot(unsigned index) const { return index < slot_count ? slots_[index] : 0; }

 private:
  void drop_oldest();

  std::array<std::uint64_t, slot_count> slots_{};
  std::uint32_t count_ = 0;
  std::uint32_t barrier_ = 0;
};

}  // namespace varnik
