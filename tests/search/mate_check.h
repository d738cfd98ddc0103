#pragma once
// The check a client makes of a line with a mate score: played out from the root, the line's
// moves (coordinates or SAN) end in checkmate after exactly the plies the score says, 2N - 1 for
// "mate N" and 2N for "mate -N". Written from the rules alone, apart from the code under test.
#include <sstream>
#include <string>
#include <vector>

#include "chess/make_move.h"
#include "chess/position.h"
#include "movegen/check_map.h"
#include "movegen/move_parser.h"
#include "movegen/movegen.h"

namespace varnik::testing_support {

// What is wrong with the line that comes with a score of mate moves (negative: the side to move
// at root is mated); empty when nothing is.
inline std::string mate_line_fault(const position& root, int mate, const std::string& moves) {
  std::istringstream words(moves);
  std::vector<std::string> tokens;
  for (std::string word; words >> word;) tokens.push_back(word);
  if (mate == 0) return "no mate score";
  const std::size_t plies = mate > 0 ? 2 * static_cast<std::size_t>(mate) - 1 : 2 * static_cast<std::size_t>(-mate);
  if (tokens.size() != plies)
    return std::to_string(tokens.size()) + " plies for mate " + std::to_string(mate) + ", which takes " +
           std::to_string(plies);
  position p = root;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    move m = no_move;
    std::string error;
    if (!parse_move(p, tokens[i], m, error)) return "ply " + std::to_string(i + 1) + " " + tokens[i] + ": " + error;
    apply_move(p, m);
  }
  const check_map checks = calculate_check_map(p);
  if (!checks.in_check() || !calculate_moves(p, checks).empty()) return "the line ends in a position that is not mate";
  return "";
}

}  // namespace varnik::testing_support
