#include "xboard/xboard_listener.h"

#include <string>

#include "chess/score_bounds.h"
#include "platform/mutex.h"
#include "shell/logger.h"
#include "xboard/game_state.h"
#include "xboard/output_notation.h"
#include "xboard/thinking_line.h"

namespace varnik {

namespace {

// Under the output lock.
void release_pongs(shared_output& output) {
  output.awaiting_move = false;
  for (const std::string& pong : output.held_pongs) output.out << pong;
  output.held_pongs.clear();
}

// Every score other than the two infinities gives a draw; on_move asks only when there is no best
// move.
const char* result_line(std::int16_t white_score) {
  if (white_score == score_infinite) return white_wins_line;
  if (white_score == -score_infinite) return black_wins_line;
  return draw_line;
}

}  // namespace

// Once a mate is proven, every deeper iteration finds it again: a line that repeats the mate shown
// last, from the same root with the same score and moves, is not shown (the status line still
// follows the search's progress).
void xboard_listener::on_thought(const thought& t) {
  const std::string moves = line_in_san(*t.root, t.pv);
  const std::string mate =
      is_mate_score(t.score) ? std::to_string(t.root->hash) + ' ' + std::to_string(t.score) + ' ' + moves : "";
  scoped_lock lock(output_.lock);
  const bool repeats = !mate.empty() && mate == output_.last_report.shown_mate;
  output_.last_report = {t.depth, t.elapsed, t.nodes, t.pv[0], mate};
  if (repeats) return;
  const std::string line = thinking_line(t.depth, t.score, t.elapsed, t.nodes, moves);
  if (output_.post) output_.out << line;
  else logger::debug_stream() << line;
}

void xboard_listener::on_move(const chosen_move& chosen) {
  scoped_lock lock(output_.lock);
  if (chosen.best == no_move) {
    output_.out << result_line(chosen.score);
  } else {
    output_.out << "move " + move_to_output(chosen.chess960, *chosen.root, chosen.best) + "\n";
    if (chosen.game_after != nullptr && draw_may_be_claimed(*chosen.game_after)) output_.out << draw_line;
    output_.excluded_moves.clear();
    output_.clock.forget_reported_time();  // a clock reported during the search does not count this move
  }
  release_pongs(output_);
}

void xboard_listener::on_diagnostic(const std::string& line) {
  scoped_lock lock(output_.lock);
  logger::debug_stream() << line << '\n';
}

void xboard_listener::on_setting_refused(const std::string& why) { output_.say("Error (bad option): " + why + "\n"); }

void answer_ping(shared_output& output, std::string_view text) {
  std::string pong = "pong";
  if (!text.empty()) pong += " " + std::string(text);
  scoped_lock lock(output.lock);
  output.held_pongs.push_back(pong + "\n");
  if (!output.awaiting_move) release_pongs(output);
}

void search_answered(shared_output& output) {
  scoped_lock lock(output.lock);
  release_pongs(output);
}

}  // namespace varnik
