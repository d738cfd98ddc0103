/*
 * Plays the games of a piece one after another and gathers their records in one vector.
 */
#include "datagen/piece_maker.h"

#include "datagen/opening.h"
#include "datagen/training_game.h"

namespace varnik {

std::vector<training_record> make_piece(game_searcher& searcher, const game_settings& settings, std::uint64_t index,
                                        std::atomic<std::uint64_t>* positions_made) {
  std::vector<training_record> records;
  for (unsigned g = 0; g < settings.games_per_piece; ++g) {
    // With 100 games per piece, game 5 of piece 3 is number 305, whichever thread makes the piece.
    split_mix random = game_generator(settings.seed, index * settings.games_per_piece + g);
    // Needed before the opening is picked: its search score decides which candidate is accepted.
    searcher.new_game();
    const opening start = pick_opening(searcher, random, settings);
    const std::size_t before = records.size();
    play_training_game(searcher, start, settings, records);
    if (positions_made != nullptr) *positions_made += records.size() - before;
  }
  return records;
}

}  // namespace varnik
