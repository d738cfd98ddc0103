#include "search/strength.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "chess/score_bounds.h"
#include "platform/split_mix.h"

namespace varnik {

namespace {

// The mapping's anchors, measured with the network evaluation against the ladder
// (tools/strength/calibrate.py); between two anchors the budget grows geometrically, the depth and
// the lines linearly, and the temperature falls linearly. From the last one, a plain search of one
// line, only the budget grows, on to full_strength_nodes at the top, where nothing is limited. The
// depth (0: none) is the limit at low ratings: a node budget cut the first iteration short, and the
// search then had no line to offer. The strength is steep in the temperature: the plan at 2000
// scored 55 % against the ladder's 2000 with 20, and 75 % with 10.
struct strength_anchor {
  int elo;
  int depth;
  std::uint64_t nodes;
  unsigned lines;
  int temperature_cp;
};

constexpr std::array<strength_anchor, 7> anchors = {{
    {strength_min_elo, 6, 17000, 5, 74},
    {1625, 7, 22000, 4, 65},
    {1750, 8, 29000, 4, 57},
    {1900, 12, 75000, 3, 30},
    {2000, 14, 140000, 2, 21},
    {2150, 14, 140000, 2, 10},
    {2225, 0, 400000, 1, 0},
}};

// Of the order of the nodes of a move at full strength at 10 s + 0.1 s on one thread: the budget
// just below the top.
constexpr std::uint64_t full_strength_nodes = 1000000;

static_assert(anchors.front().elo == strength_min_elo && anchors.back().elo < strength_max_elo);

// A score beyond this counts as this: a mate outweighs any material, but by a bounded amount.
constexpr int choice_score_bound = 2000;

// Gumbel noise: the line whose score / temperature plus this is largest is drawn with the
// chance exp(score / temperature) over the sum of them all.
double gumbel(std::uint64_t random) {
  const double uniform = (static_cast<double>(random >> 11) + 0.5) / 9007199254740992.0;  // in (0, 1)
  return -std::log(-std::log(uniform));
}

}  // namespace

strength_plan plan_for_elo(int elo) {
  const int rating = std::clamp(elo, strength_min_elo, strength_max_elo);
  if (rating >= strength_max_elo) return {};
  const strength_anchor top{strength_max_elo, 0, full_strength_nodes, 1, 0};
  unsigned upper = 1;
  while (upper < anchors.size() && anchors[upper].elo < rating) ++upper;
  const strength_anchor& low = anchors[upper - 1];
  const strength_anchor& high = upper < anchors.size() ? anchors[upper] : top;
  const double t = static_cast<double>(rating - low.elo) / (high.elo - low.elo);
  auto linear = [t](double from, double to) { return from + (to - from) * t; };
  strength_plan plan;
  plan.depth = high.depth == 0 ? 0 : static_cast<int>(std::lround(linear(low.depth, high.depth)));
  plan.nodes = static_cast<std::uint64_t>(std::llround(
      static_cast<double>(low.nodes) * std::pow(static_cast<double>(high.nodes) / static_cast<double>(low.nodes), t)));
  plan.lines = static_cast<unsigned>(std::lround(linear(low.lines, high.lines)));
  plan.temperature_cp = static_cast<int>(std::lround(linear(low.temperature_cp, high.temperature_cp)));
  return plan;
}

unsigned choose_line(std::span<const int> scores, int temperature_cp, std::uint64_t seed) {
  unsigned chosen = 0;
  double chosen_key = 0;
  for (unsigned i = 0; i < scores.size(); ++i) {
    const int bounded = std::clamp(scores[i], -choice_score_bound, choice_score_bound);
    const double key = temperature_cp > 0
                           ? bounded / static_cast<double>(temperature_cp) + gumbel(split_mix::at(seed, i))
                           : static_cast<double>(bounded);
    if (i == 0 || key > chosen_key) {
      chosen = i;
      chosen_key = key;
    }
  }
  return chosen;
}

}  // namespace varnik
