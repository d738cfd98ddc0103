#pragma once
// "auto": the engine plays a whole game against itself from the start position; a front-end of its
// own beside UCI and XBoard.
#include <string>

#include "engine/engine_listener.h"

namespace varnik {

struct config;

// Plays the game and returns; exits with status 1 on an illegal move or a move-count draw.
void run_self_play(const config& conf);

// How self-play shows its search: one line per new best move (for standard error), "Best: " with
// depth, seldepth, score, nodes and the line in SAN.
std::string best_line(const thought& t);

}  // namespace varnik
