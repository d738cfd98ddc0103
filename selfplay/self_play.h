#pragma once
// "auto": the engine plays a whole game against itself from the start position; a front-end of its
// own beside UCI and XBoard.
#include <cstdint>

#include "search/best_move_callback.h"

namespace varnik {

struct config;

// Plays the game and returns; exits with status 1 on an illegal move or a move-count draw.
void run_self_play(const config& conf);

// How self-play shows its search: one line per new best move on standard error, "Best: " with
// depth, seldepth, score, nodes and the line in SAN.
class def_new_best_move_callback : public new_best_move_callback_base {
 public:
  void on_new_best_move(unsigned multipv, const position& pos, int depth, int seldepth, std::int16_t score,
                        std::uint64_t nodes, duration elapsed, const move* pv) override;
};

}  // namespace varnik
