#pragma once
// Play at a chosen rating (UCI_LimitStrength, UCI_Elo): from the rating, how much the search may
// see (a node budget) and how freely it strays from its best line (a choice among the best root
// lines, each line's chance falling with its score's distance from the best). Pure functions;
// the search that applies them is in strength_search.h.
#include <cstdint>
#include <span>

namespace varnik {

// The range of UCI_Elo. The top is the engine's full strength on the scale of the ladder it was
// measured against (stockfish's own UCI_Elo at 10 s + 0.1 s): there the limit changes nothing.
constexpr int strength_min_elo = 1500;
constexpr int strength_max_elo = 2300;

// The front-end's strength settings, carried by the search request.
struct strength_limit {
  bool limited = false;  // UCI_LimitStrength
  int elo = strength_max_elo;  // UCI_Elo

  // Whether the search plays below its full strength.
  bool active() const { return limited && elo < strength_max_elo; }
};

// What one rating allows the search.
struct strength_plan {
  int depth = 0;  // the deepest iteration; 0: the request's own limit
  std::uint64_t nodes = 0;  // the node budget of a move; 0: none
  unsigned lines = 1;  // root lines searched to choose among
  int temperature_cp = 0;  // how freely the choice strays: 0 takes the best line

  bool limits() const { return depth != 0 || nodes != 0 || lines > 1 || temperature_cp > 0; }
};

// The plan for a rating, clamped into the range: the budget grows and the straying shrinks as
// the rating rises; at the top the plan limits nothing.
strength_plan plan_for_elo(int elo);

// The index of the line to play among root lines with these scores (from the mover's view):
// each line's chance is proportional to exp(score / temperature), mate scores counted as a large
// gain or loss. The same seed gives the same choice; temperature 0 takes the best line.
unsigned choose_line(std::span<const int> scores, int temperature_cp, std::uint64_t seed);

}  // namespace varnik
