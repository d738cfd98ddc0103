#pragma once
// The console commands of the command loop that only look at the game: move lists, evaluation,
// exchange values, the board, perft, bench and the hint. Each starts under the state mutex.
#include <atomic>
#include <string_view>

#include "chess/move.h"
#include "chess/position.h"
#include "platform/thread.h"

namespace varnik {

struct game_state;

// "moves" (SAN), "moves full" (padded long form), "moves long" (the XBoard notation).
void print_moves(game_state& game, std::string_view form);
// "see MOVE": the exchange value, or the parser's message and the whole line.
void print_see(game_state& game, std::string_view move_text, std::string_view line);
void print_board(game_state& game);
// "hint": the table's move for the position, when it holds one.
void print_hint(game_state& game, move hint);
// "perft": counts depth 1, 2, ... on standard error, on a thread of its own so that the loop
// reads on; the next command that would stop a search ("quit", the end of input) stops it.
class console_perft : public thread {
 public:
  ~console_perft() override { stop(); }
  void start(const position& root);
  void stop();
  void run() override;

 private:
  position root_;
  std::atomic<bool> stop_{false};
};
// The fixed search benchmark: lines per position on standard error, the total on `out`.
void run_console_bench(game_state& game);

}  // namespace varnik
