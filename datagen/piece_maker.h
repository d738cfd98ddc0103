#pragma once
// The games of one piece: game g of piece k is game k * games_per_piece + g of the run, its
// opening drawn from a generator of the seed and that number alone.
#include <atomic>
#include <cstdint>
#include <vector>

#include "datagen/datagen_options.h"
#include "datagen/game_search.h"
#include "datagen/training_record.h"

namespace varnik {

// Plays the piece's games in order; positions_made (when given) grows by each game's samples.
std::vector<training_record> make_piece(game_searcher& searcher, const game_settings& settings, std::uint64_t index,
                                        std::atomic<std::uint64_t>* positions_made = nullptr);

}  // namespace varnik
