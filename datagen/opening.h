#pragma once
// The openings of the training games: the start position, or the first plies of a book line, and
// a few random legal plies, kept only when a short search finds the side to move neither lost
// nor won.
#include "chess/position.h"
#include "datagen/datagen_options.h"
#include "datagen/game_search.h"
#include "datagen/split_mix.h"

namespace varnik {

struct opening {
  position pos;
  int plies = 0;  // played from the start position
};

// Draws openings from random until one qualifies; after many tries the start position itself.
opening pick_opening(game_searcher& searcher, split_mix& random, const game_settings& settings);

}  // namespace varnik
