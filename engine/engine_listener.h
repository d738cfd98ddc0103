#pragma once
// What the engine tells its front-end: lines of thought, the move it chose, the end of the game
// and diagnostics. The front-end turns each event into its protocol's text. Events come from the
// engine's search thread, or from the caller's thread for a move found without a search; never
// two at once.
#include <cstdint>
#include <optional>
#include <string>

#include "chess/move.h"
#include "eval/win_draw_loss.h"
#include "platform/duration.h"
#include "search/root_moves.h"

namespace varnik {

struct position;
class game_session;

// One principal variation reported by the search.
struct thought {
  unsigned multipv = 1;  // its rank, from 1
  const position* root = nullptr;  // the position the line starts from
  int depth = 0;
  int seldepth = 0;
  std::int16_t score = 0;  // from the side to move's view
  std::uint64_t nodes = 0;
  duration elapsed;
  const move* pv = nullptr;  // ended by a 0 move, at most max_pv_length long
  unsigned hashfull = 0;  // permille of the table holding entries of this search
  std::uint64_t tbhits = 0;  // nodes the endgame tables answered so far (0 without tables)
  bool chess960 = false;  // the search's notation for castling
  // The chances the score stands for, when they are asked for.
  std::optional<win_draw_loss> wdl;
};

// How the move was found.
enum class found_by { search, book, recapture };

struct chosen_move {
  const position* root = nullptr;  // the position the move is played from
  move best = no_move;  // none: the root had no move
  move ponder = no_move;  // the reply expected, if any
  found_by source = found_by::search;
  // For a move found without a search: the line that goes with it (a book move at depth 0 with the
  // static evaluation after it; a recapture with what the search that planned it knew).
  thought line;
  std::string book_path;  // the book a book move came from
  // No move: the score of the finished game from white's view (mate or draw).
  std::int16_t score = 0;
  // When the engine plays its own moves: the game after the move.
  const game_session* game_after = nullptr;
  bool chess960 = false;  // the search's notation for castling
};

class engine_listener {
 public:
  virtual ~engine_listener() = default;
  virtual void on_thought(const thought& line) = 0;
  virtual void on_move(const chosen_move& chosen) = 0;
  // A long search starts on the number-th root move (from 1) of its iteration; a few times a
  // second at most.
  virtual void on_current_move(const position& root, move m, unsigned number, bool chess960) = 0;
  // The root of a search has no move: the side to move is mated, or the game is drawn.
  virtual void on_game_over(bool mated) = 0;
  // One whole line for the engine's diagnostics: times, overheads, pondering.
  virtual void on_diagnostic(const std::string& line) = 0;
  // One whole line about a fault the engine survived, which a front-end shows even where it keeps
  // its diagnostics quiet.
  virtual void on_error(const std::string& line) { on_diagnostic(line); }
  // One line for the GUI or person that changed a setting (a file that did not load, tables found).
  virtual void on_message(const std::string& line) { on_diagnostic(line); }
  // A setting's change was refused (a file that did not load): the one line that says why.
  virtual void on_setting_refused(const std::string& why) { on_message(why); }
};

}  // namespace varnik
