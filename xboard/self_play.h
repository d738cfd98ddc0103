#pragma once
// "auto": the engine plays a whole game against itself from the start position.
namespace varnik {

struct config;

// Plays the game and returns; exits with status 1 on an illegal move or a move-count draw.
void run_self_play(config& conf);

}  // namespace varnik
