/*
 * Fills and ages both history tables through one template that rewrites each cell in place.
 */
#include "movegen/move_history.h"

namespace varnik {

namespace {

template <class update>
void for_every_counter(std::uint64_t (&table)[2][7][64], update change) {
  for (auto& side : table)
    for (auto& kind : side)
      for (auto& cell : kind) cell = change(cell);
}

}  // namespace

move_history::move_history() {
  for_every_counter(cut, [](std::uint64_t) { return std::uint64_t{1}; });
  for_every_counter(tries, [](std::uint64_t) { return std::uint64_t{1}; });
}

void move_history::age() {
  // Halving roughly keeps the ratio while newer results gain weight: 9 of 19 becomes 5 of 10.
  for_every_counter(cut, [](std::uint64_t cell) { return cell / 2 + 1; });
  for_every_counter(tries, [](std::uint64_t cell) { return cell / 2 + 1; });
}

}  // namespace varnik
