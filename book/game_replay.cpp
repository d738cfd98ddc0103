/*
 * Replays a game's move texts in order from a fresh position, stopping at the first one the parser
 * rejects.
 */
#include "book/game_replay.h"

#include "chess/make_move.h"
#include "chess/notation.h"
#include "movegen/move_parser.h"

namespace varnik {

bool replay_moves(const std::vector<std::string>& texts, std::size_t max_kept, std::vector<played_move>& played,
                  replay_failure& failure) {
  played.clear();
  position p;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    move m = no_move;
    std::string error;
    if (!parse_move(p, texts[i], m, error)) {
      failure.index = i;
      failure.message = "illegal move \"" + texts[i] + "\" (" + error + ")";
      return false;
    }
    // The position is copied before apply_move changes it. Plies past max_kept are still parsed,
    // so a bad move there fails the game too.
    if (played.size() < max_kept) played.push_back(played_move{p, m});
    apply_move(p, m);
  }
  return true;
}

}  // namespace varnik
