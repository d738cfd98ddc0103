#pragma once
// The console commands of the command loop that only look at the game: move lists, exchange
// values, the board, perft, bench, the hint and the analysis status. Each writes its reply whole.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "chess/move.h"
#include "chess/position.h"
#include "platform/thread.h"
#include "tablebase/tablebases.h"

namespace varnik {

struct game_state;
struct thinking_report;
struct nnue_network;

// "moves" (SAN), "moves full" (padded long form), "moves long" (the XBoard notation).
void print_moves(game_state& game, std::string_view form);
// "see MOVE": the exchange value, or the parser's message and the whole line.
void print_see(game_state& game, std::string_view move_text, std::string_view line);
// "board": the diagram and the side to move.
void print_board(game_state& game);
// "probe": the endgame tables' value, distance to zero and best move for the position, or why
// there is none.
void print_tablebase_probe(game_state& game, const tb::tablebases& tables);
// "hint": the table's move for the position, when it holds one.
void print_hint(game_state& game, move hint);
// "perft [N]": counts depth 1, 2, ... on standard error, on a thread of its own so that the loop
// reads on. Without N it counts until the next command that would stop a search ("quit", the end
// of input); "perft N" counts to depth N, and that command waits for it to end.
class console_perft : public thread {
 public:
  ~console_perft() override { stop(); }
  // last_depth 0: until stopped.
  void start(const position& root, unsigned last_depth);
  void stop();
  // Before the next command and at the end of input: a count to depth N runs to its end, a
  // count without end stops.
  void finish();
  void run() override;

 private:
  position root_;
  unsigned last_depth_ = 0;
  std::atomic<bool> stop_{false};
};
// A line meant as a FEN rather than a move: a '/' and more than one field.
bool looks_like_fen(std::string_view line);
// "." during analysis: the status line from the last thinking line, over the root moves the
// search may choose; empty before the first line.
std::string analysis_status(const game_state& game, const thinking_report& last);
// The fixed search benchmark: lines per position on standard error, the total on `out`.
void run_console_bench(game_state& game, std::shared_ptr<const nnue_network> network);

}  // namespace varnik
