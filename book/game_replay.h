#pragma once
// Plays move texts from the start position, keeping the position before each move.
#include <cstddef>
#include <string>
#include <vector>

#include "chess/move.h"
#include "chess/position.h"

namespace varnik {

struct played_move {
  position before;
  move m;
};

struct replay_failure {
  std::size_t index = 0;  // of the move text that failed
  std::string message;
};

// Parses and makes every move of `texts` in turn; keeps the first `max_kept` plies in `played`.
// False at the first text that is no legal move, with its index and the parser's message.
bool replay_moves(const std::vector<std::string>& texts, std::size_t max_kept, std::vector<played_move>& played,
                  replay_failure& failure);

}  // namespace varnik
