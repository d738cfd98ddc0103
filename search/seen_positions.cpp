/*
 * Keeps position hashes in one flat array and finds repetitions by comparing slots an even
 * distance apart. count_ is the index of the newest game position, not a number of slots; the
 * search writes its line over the slots at count_ + ply.
 */
#include "search/seen_positions.h"

#include <algorithm>

namespace varnik {

void seen_positions::reset(std::uint64_t hash) {
  slots_.fill(0);
  count_ = 0;
  barrier_ = 0;
  slots_[0] = hash;
}

void seen_positions::restart(std::uint64_t hash) {
  count_ = 0;
  slots_[0] = hash;
}

// Moves slots 1 to count_ down by one; the barrier moves too, so that it still marks the same
// position.
void seen_positions::drop_oldest() {
  std::copy(slots_.begin() + 1, slots_.begin() + count_ + 1, slots_.begin());
  --count_;
  if (barrier_ > 0) --barrier_;
}

void seen_positions::push(std::uint64_t hash) {
  if (count_ >= max_game_count) drop_oldest();
  ++count_;
  slots_[count_] = hash;
}

void seen_positions::set(std::uint64_t hash, unsigned ply) {
  const unsigned index = count_ + ply;
  if (index < slot_count) slots_[index] = hash;
}

bool seen_positions::is_repetition(std::uint64_t hash, unsigned ply, unsigned reversible_plies) const {
  const int index = static_cast<int>(count_ + ply);
  const int oldest =
      std::max(static_cast<int>(barrier_), index - static_cast<int>(std::min(reversible_plies, slot_count)));
  // With count_ 10, ply 2 and 6 reversible plies, index is 12 and oldest 6, so slots 8 and 6 are
  // compared.
  for (int i = index - 4; i >= oldest; i -= 2)
    if (i < static_cast<int>(slot_count) && slots_[static_cast<unsigned>(i)] == hash) return true;
  return false;
}

bool seen_positions::has_repeated(unsigned reversible_plies) const {
  // The inner min keeps the unsigned subtraction from wrapping in a short game.
  const unsigned oldest = std::max(barrier_, count_ - std::min(count_, reversible_plies));
  // earlier starts on the parity of later: for oldest 3 and later 8 it tries only slot 4.
  for (unsigned later = oldest + 4; later <= count_; ++later)
    for (unsigned earlier = oldest + (later - oldest) % 2; earlier + 4 <= later; earlier += 2)
      if (slots_[earlier] == slots_[later]) return true;
  return false;
}

unsigned seen_positions::enter_null_window(std::uint64_t hash, unsigned ply) {
  const unsigned old_barrier = barrier_;
  set(hash, ply);
  barrier_ = std::min(count_ + ply, slot_count - 1);
  return old_barrier;
}

}  // namespace varnik
