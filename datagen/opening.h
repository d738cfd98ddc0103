#pragma once
// The openings of the training games: the start position, or the first plies of a book line, and
// a few random legal plies, kept only when a short search finds the side to move neither lost
// nor won.
#include <cstdint>

#include "chess/position.h"
#include "datagen/datagen_options.h"
#include "datagen/game_search.h"
#include "platform/split_mix.h"

namespace varnik {

struct opening {
  position pos;
  int plies = 0;  // played from the start position
};

// The generator of one game: the run's seed and the game's index mixed, so that neighbouring
// games and neighbouring seeds share nothing.
inline split_mix game_generator(std::uint64_t seed, std::uint64_t game_index) {
  split_mix mix(seed);
  return split_mix(mix.next() ^ (game_index * 0xd1b54a32d192ed03ULL));
}

// Draws openings from random until one qualifies; after many tries the start position itself.
opening pick_opening(game_searcher& searcher, split_mix& random, const game_settings& settings);

}  // namespace varnik
