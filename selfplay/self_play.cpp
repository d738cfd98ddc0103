/*
 * Runs one engine against itself, one search per move. play_game starts a search, blocks in the
 * listener until the move arrives, checks it against the generated legal moves, prints it and only
 * then plays it, so the next search starts from the new position. Moves go to standard output,
 * everything else to standard error.
 */
#include "selfplay/self_play.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "chess/make_move.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "engine/engine.h"
#include "movegen/movegen.h"
#include "movegen/san.h"
#include "platform/condition.h"
#include "platform/duration.h"
#include "platform/mutex.h"
#include "platform/timestamp.h"
#include "shell/config.h"

namespace varnik {

namespace {

constexpr std::uint64_t seconds_per_move = 900;

enum class game_end { finished, illegal_move, draw };

// Shows the search as self-play does and hands each chosen move to the game loop.
class self_play_listener : public engine_listener {
 public:
  void on_thought(const thought& t) override { std::cerr << best_line(t) << std::flush; }
  // The flag is set under the mutex, so an answer that comes before wait_for_move is called is not
  // lost.
  void on_move(const chosen_move& chosen) override {
    scoped_lock lock(mutex_);
    chosen_ = chosen.best;
    answered_ = true;
    answer_.signal();
  }
  void on_current_move(const position&, move, unsigned, bool) override {}
  void on_game_over(bool) override {}
  void on_diagnostic(const std::string& line) override { std::cerr << line + '\n' << std::flush; }

  // The move of the search that was started, once it has answered.
  move wait_for_move() {
    scoped_lock lock(mutex_);
    while (!answered_) answer_.wait(lock);
    // Cleared so that the next wait blocks for its own search instead of returning this move
    // again.
    answered_ = false;
    return chosen_;
  }

 private:
  mutex mutex_;
  condition answer_;
  bool answered_ = false;
  move chosen_ = no_move;
};

engine_options self_play_options() {
  engine_options options;
  options.quick_answers = engine_options::quick::never;  // every move is searched: self-play measures the search
  return options;
}

game_end play_game(const config& conf, engine& eng, self_play_listener& listener, timestamp start) {
  game_end end = game_end::finished;
  for (int n = 1;;) {
    search_limits limits;
    limits.movetime = duration::seconds(seconds_per_move);
    // Copied before the search, as the legality check and the notation need the position the move
    // is made from.
    const position pos = eng.game().current();
    eng.think(limits, reported_clock());
    const move m = listener.wait_for_move();
    if (m == no_move) break;
    if (!is_legal_by_generation(pos, m)) {
      std::cerr << "\nNOT A VALID MOVE\n";
      end = game_end::illegal_move;
      break;
    }
    std::ostringstream line;
    const bool white_moved = pos.side_to_move == white;
    if (white_moved) line << std::setw(3) << n << '.';
    line << ' ' << move_to_long(pos, m, true) << '\n';
    if (!white_moved) line << '\n';
    std::cout << line.str();
    if (!white_moved) {
      // n grows after Black's move: with max_moves 2 it reaches 3 after the second full move and
      // the loop stops. That last move is printed but not played in the engine.
      n += 1;
      if (conf.max_moves != 0 && n > conf.max_moves) break;
    }
    eng.play(m);
    std::cerr << "Base evaluation (for white): " << eng.game().current().base_eval << " centipawns\n";
    if (eng.game().reversible_positions() > self_play_draw_positions) {
      std::cerr << "DRAW\n";
      end = game_end::draw;
      break;
    }
  }
  if (end != game_end::finished) return end;
  std::cerr << "\nRuntime: " << (timestamp::now() - start).milliseconds() << " ms \n";
  eng.report_statistics_totals();
  return end;
}

}  // namespace

// Replays the line on a copy of the root, because SAN depends on the position before each move.
// The line must end with no_move.
std::string best_line(const thought& t) {
  std::ostringstream line;
  line << "Best: " << std::setw(2) << t.depth << " " << std::setw(2) << t.seldepth << " " << std::setw(7) << t.score
       << " " << std::setw(10) << t.nodes << " ";
  position p = *t.root;
  for (const move* m = t.pv; *m != no_move; ++m) {
    line << move_to_san(p, *m) << " ";
    apply_move(p, *m);
  }
  line << "\n";
  return line.str();
}

void run_self_play(const config& conf) {
  game_end end;
  {
    self_play_listener listener;
    // Declared after the listener and so destroyed before it, which keeps the listener alive as
    // long as the engine refers to it.
    engine eng(conf, listener, self_play_options());
    eng.get_ready();
    // The clock is read after get_ready, so the runtime leaves out the preparation.
    end = play_game(conf, eng, listener, timestamp::now());
  }
  // The search threads are joined before the process may end early.
  if (end != game_end::finished) std::exit(1);
}

}  // namespace varnik
