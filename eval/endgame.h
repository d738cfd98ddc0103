#pragma once
// Knowledge of small endings, keyed by the position's piece counts.
#include <cstdint>

#include "chess/position.h"
#include "chess/score_bounds.h"

namespace varnik {

// Won endings, for the winning side: above every material balance and below the mate scores,
// so that the search plays for them and nothing reads one as a proven mate. A promoted pawn
// must be worth more than the pawn was, so the queen or rook against the bare king ranks
// above the unstoppable pawn.
inline constexpr int won_ending_value = 20000;  // the least: king, bishop and knight against king
inline constexpr int unstoppable_pawn_value = 24000;  // plus the pawn's rank from its own side
inline constexpr int lone_king_value = 26000;  // plus the piece's endgame value and the mating drive
inline constexpr int largest_won_ending_value = 27500;
static_assert(largest_won_ending_value < window_guard);
// A win the tables prove ranks above every won ending the evaluation finds.
static_assert(largest_won_ending_value < tablebase_win_floor);

// True when the ending is known; value is then white's view. Otherwise value is unspecified.
bool endgame_evaluation(const position& p, std::int16_t& value);

}  // namespace varnik
