/*
 * Plays below full strength by running the normal search under tighter limits and then drawing one
 * of the root lines it reported. The collector takes the place of the caller's callback during
 * that search and keeps the latest set of lines. The drawn line then overwrites the move, score,
 * depths and variation in the search's result. Without an active limit the request and the
 * callback go straight through.
 */
#include "search/strength_search.h"

#include <algorithm>
#include <array>

#include "chess/position.h"
#include "search/root_moves.h"
#include "search/strength.h"

namespace varnik {

namespace {

constexpr unsigned max_strength_lines = 8;

// The root lines of the search's latest report, held back from the GUI.
class line_collector : public new_best_move_callback_base {
 public:
  struct line {
    int depth = 0;
    int seldepth = 0;
    std::int16_t score = 0;
    move pv[max_pv_length] = {};
  };

  void on_new_best_move(unsigned multipv, const position&, int depth, int seldepth, std::int16_t score,
                        std::uint64_t nodes, duration elapsed, const move* pv) override {
    if (multipv == 0 || multipv > max_strength_lines || pv[0] == no_move) return;
    // Every report lists the lines from the first on: the first starts a new set.
    if (multipv == 1) count_ = 0;
    // A line out of sequence is dropped, so the stored lines have no gaps and count_ stays within
    // the array.
    if (multipv != count_ + 1) return;
    line& l = lines_[count_++];
    l.depth = depth;
    l.seldepth = seldepth;
    l.score = score;
    unsigned i = 0;
    // The copy stops one entry short of the array's end, which leaves room for the closing
    // no_move.
    for (; i + 1 < max_pv_length && pv[i] != no_move; ++i) l.pv[i] = pv[i];
    l.pv[i] = no_move;
    nodes_ = std::max(nodes_, nodes);
    elapsed_ = std::max(elapsed_, elapsed);
  }
  bool print_only_updates() override { return false; }

  unsigned count() const { return count_; }
  const line& operator[](unsigned i) const { return lines_[i]; }
  std::uint64_t nodes() const { return nodes_; }
  duration elapsed() const { return elapsed_; }

 private:
  std::array<line, max_strength_lines> lines_{};
  unsigned count_ = 0;
  std::uint64_t nodes_ = 0;
  duration elapsed_;
};

// A zero depth or node budget in the plan leaves the request's own value, and otherwise the
// smaller one holds. At rating 1500 (depth 6, 17000 nodes, 5 lines), a request for depth 20, 10000
// nodes and one line becomes depth 6, 10000 nodes and 5 lines.
search_request limited_request(const search_request& request, const strength_plan& plan) {
  search_request limited = request;
  if (plan.depth != 0) limited.depth_limit = std::min(limited.depth_limit, plan.depth);
  if (plan.nodes != 0) limited.nodes = request.nodes != 0 ? std::min(request.nodes, plan.nodes) : plan.nodes;
  limited.multipv = std::min(std::max(request.multipv, plan.lines), max_strength_lines);
  return limited;
}

}  // namespace

calc_result calc_at_strength(calc_manager& calc, const search_request& request, const position& root,
                             const seen_positions& seen, new_best_move_callback_base& callback) {
  if (!request.strength.active()) return calc.calc(request, root, seen, callback);
  const strength_plan plan = plan_for_elo(request.strength.elo);
  line_collector lines;
  calc_result result = calc.calc(limited_request(request, plan), root, seen, lines);
  // With no line collected there is nothing to draw from, so the search's own result stands.
  if (result.best_move == no_move || lines.count() == 0) return result;

  std::array<int, max_strength_lines> scores{};
  for (unsigned i = 0; i < lines.count(); ++i) scores[i] = lines[i].score;
  // The start time varies the draw between searches of the same position; equal hash and start
  // time repeat it.
  const auto seed = root.hash ^ static_cast<std::uint64_t>(request.start.microseconds());
  // At temperature 74, a line scoring 74 below another has about 0.37 times its chance.
  const line_collector::line& chosen =
      lines[choose_line(std::span<const int>(scores.data(), lines.count()), plan.temperature_cp, seed)];
  result.best_move = chosen.pv[0];
  // For a line of one move this is the closing no_move, so there is no ponder move.
  result.ponder_move = chosen.pv[1];
  result.score = chosen.score;
  result.depth = chosen.depth;
  result.seldepth = std::max(chosen.seldepth, chosen.depth);
  std::copy(std::begin(chosen.pv), std::end(chosen.pv), std::begin(result.pv));
  return result;
}

}  // namespace varnik
