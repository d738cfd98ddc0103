#pragma once
// One self-play game of the data generator and the samples it gives.
#include <vector>

#include "datagen/datagen_options.h"
#include "datagen/game_search.h"
#include "datagen/opening.h"
#include "datagen/training_record.h"

namespace varnik {

// Plays from the opening until the rules or the adjudication end the game, and appends a record
// of every quiet searched position, with the game's result. The searcher starts the game fresh.
void play_training_game(game_searcher& searcher, const opening& start, const game_settings& settings,
                        std::vector<training_record>& records);

}  // namespace varnik
