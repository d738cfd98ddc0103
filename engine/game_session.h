#pragma once
// A game as every front-end keeps it: the position, the moves played since it was set up, the
// repetition record, the opening book and the recapture the last search prepared. The UCI
// adapter, the XBoard front-end and self-play all play their moves through it. It takes no lock:
// each front-end guards it as it guards the rest of its state.
#include <cstdint>
#include <string>
#include <vector>

#include "chess/move.h"
#include "chess/position.h"
#include "chess/random_generator.h"
#include "search/draw_rules.h"
#include "search/root_moves.h"
#include "search/seen_positions.h"
#include "search/simple_book.h"

namespace varnik {

// The front-ends count the positions since the last capture or pawn move and end a game by the
// rule only well past it, leaving the claim to the GUI and the opponent, which keep the rule
// themselves: XBoard's draw line once more than xboard_draw_line_positions are on the record,
// self-play (which has no GUI to claim) one ply later.
constexpr unsigned xboard_draw_line_positions = fifty_move_plies + 9;
constexpr unsigned self_play_draw_positions = xboard_draw_line_positions + 1;

// The book is asked only in the opening: while at most this many plies have been played.
inline constexpr int last_book_ply = 29;

class game_session {
 public:
  game_session();  // without a book
  // The book is opened from book_directory + "varnik.book" when the file is there.
  explicit game_session(const std::string& book_directory);

  const position& current() const { return pos_; }
  const seen_positions& seen() const { return seen_; }
  // Moves played since the position was set up, and the positions before each of them.
  const std::vector<move>& moves() const { return moves_; }
  int plies_played() const { return static_cast<int>(moves_.size()); }
  // Positions of the repetition record since the last capture or pawn move.
  unsigned reversible_positions() const { return seen_.count(); }
  // Whether the game began from the standard starting position (only then is the book asked).
  bool from_start() const { return from_start_; }

  // p becomes the position of a fresh game record: nothing to take back, a repetition record
  // starting at p. A prepared recapture stays: a GUI that sends the whole game again reaches the
  // position it expects.
  void set_position(const position& p, bool from_start);
  // m must be legal; a capture or pawn move restarts the repetition record.
  void play(move m);
  // Takes back n plies; false (and nothing changed) when fewer were played.
  bool take_back(unsigned plies);

  simple_book& book() { return book_; }
  // A legal book move for the current position, chosen at random among the good ones; none
  // when the book is closed or has nothing for it.
  move book_move();

  struct planned_recapture {
    // What the search knew of the position the plan expects: its line from the recapture on
    // (ended by 0), the depth and selective depth it has left there (the latter never below the
    // former) and its score, for the side to move there.
    move line[max_pv_length] = {};
    int depth = 0;
    int seldepth = 0;
    std::int16_t score = 0;

    move answer() const { return line[0]; }
    move ponder() const { return line[0] != no_move ? line[1] : no_move; }  // the move expected after it
  };
  // From the best line of a search of root (its depth, selective depth and score): our move, the
  // opponent's capture and our recapture on the same square, then perhaps more. Fewer than three
  // moves plan none.
  void plan_recapture(const position& root, const move* pv, int depth, int seldepth, std::int16_t score);
  // The recapture, once, when the game has reached the position the plan expected and both
  // moves capture on one square; else no answer.
  planned_recapture take_recapture();

 private:
  struct recapture_plan {
    std::uint64_t hash = 0;  // the position after our move and the expected reply
    position after_own;  // after our planned move
    move reply = no_move;  // the opponent's expected reply
    position after_reply;
    planned_recapture planned;
  };

  position pos_;
  seen_positions seen_;
  std::vector<position> before_move_;  // the position before each move of moves_
  std::vector<move> moves_;
  bool from_start_ = true;
  simple_book book_;
  random_generator random_;
  recapture_plan plan_;
};

}  // namespace varnik
