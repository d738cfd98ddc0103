#pragma once
// Ending self-play games early once their result is plain: both sides' searches agree that one
// side is far ahead (a resignation), or a long run of level scores late in the game (a draw),
// or the game has run too long.
#include <optional>

namespace varnik {

struct adjudication_rules {
  int resign_score = 1000;  // centipawns, for the side ahead
  int resign_plies = 6;  // searches in a row, both sides' included
  int draw_score = 10;  // centipawns either way
  int draw_plies = 16;
  int draw_from_move = 40;  // full moves before a draw is adjudicated
  int max_plies = 400;  // searched plies of one game; then a draw
};

class adjudicator {
 public:
  explicit adjudicator(const adjudication_rules& rules) : rules_(rules) {}

  // After each search: its score from white's view, at this full move; the result from white's
  // view (1, 0, -1) once the game is decided.
  std::optional<int> after_search(int white_score, int fullmove);

 private:
  adjudication_rules rules_;
  int winning_run_ = 0;  // plies in a row beyond the resign score, the sign says for whom
  int level_run_ = 0;
  int plies_ = 0;
};

}  // namespace varnik
