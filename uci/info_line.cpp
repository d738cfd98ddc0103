/*
 * Turns search results, finished games and plain text into ordered pairs, which tell_info joins
 * with blanks into one "info" line. A key may itself hold a blank: "score mate" with "3" goes out
 * as "score mate 3". The functions keep no state, and an optional value that is absent drops its
 * whole pair.
 */
#include "uci/info_line.h"

#include <string>

#include "chess/make_move.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "chess/score_bounds.h"

namespace varnik::uci {

namespace {

std::string chances(const win_draw_loss& wdl) {
  return std::to_string(wdl.win) + ' ' + std::to_string(wdl.draw) + ' ' + std::to_string(wdl.loss);
}

}  // namespace

info_list build_info(bool chess960, unsigned multipv, const position& root, int depth, int seldepth, std::int16_t score,
                     std::uint64_t nodes, duration elapsed, std::optional<unsigned> hashfull, const move* pv,
                     std::optional<win_draw_loss> wdl, std::uint64_t tbhits) {
  info_list info;
  info.emplace_back("depth", std::to_string(depth));
  info.emplace_back("seldepth", std::to_string(seldepth));
  info.emplace_back("nodes", std::to_string(nodes));
  info.emplace_back("multipv", std::to_string(multipv));
  // A distance of 0 means the score is no mate; the score itself is then sent.
  const int mate = mate_distance(score);
  if (mate != 0) info.emplace_back("score mate", std::to_string(mate));
  else info.emplace_back("score cp", std::to_string(score));
  if (wdl) info.emplace_back("wdl", chances(*wdl));
  info.emplace_back("time", std::to_string(elapsed.milliseconds()));
  // A wall clock set back gives a negative span, which has no meaningful rate either.
  if (elapsed.ticks() > 0) info.emplace_back("nps", std::to_string(elapsed.get_items_per_second(nodes)));
  // A given 0 is still sent, whereas a tbhits of 0 drops its pair.
  if (hashfull) info.emplace_back("hashfull", std::to_string(*hashfull));
  if (tbhits > 0) info.emplace_back("tbhits", std::to_string(tbhits));
  std::string line;
  // Each move is written from the position before it, so a copy of the root plays along: in "e2e4
  // e7e5" the second is written with e2e4 already played. The loop ends only at no_move, so pv
  // must not be null, even for an empty line.
  position walk = root;
  for (const move* m = pv; *m != no_move; ++m) {
    if (!line.empty()) line += ' ';
    line += move_to_coordinates(chess960, walk, *m);
    apply_move(walk, *m);
  }
  if (!line.empty()) info.emplace_back("pv", line);
  return info;
}

info_list game_over_info(bool mated, bool show_wdl) {
  info_list info = {{"depth", "0"}, {mated ? "score mate" : "score cp", "0"}};
  if (show_wdl) info.emplace_back("wdl", chances(mated ? win_draw_loss{0, 0, 1000} : win_draw_loss{0, 1000, 0}));
  return info;
}

info_list info_text(const std::string& text) { return {{"string", text}}; }

}  // namespace varnik::uci
