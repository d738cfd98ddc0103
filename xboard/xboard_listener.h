#pragma once
// The XBoard side of the engine's events: thinking lines, "move" lines, result lines, the pongs
// held back while the engine searched for its move, and diagnostics.
#include "engine/engine_listener.h"

namespace varnik {

class shared_output;

class xboard_listener : public engine_listener {
 public:
  explicit xboard_listener(shared_output& output) : output_(output) {}

  void on_thought(const thought& line) override;
  void on_move(const chosen_move& chosen) override;
  void on_current_move(const position&, move, unsigned, bool) override {}
  void on_game_over(bool) override {}  // the result line follows with the search's answer
  void on_diagnostic(const std::string& line) override;
  // An "Error" line, which xboard shows to its user; other messages go to the diagnostics.
  void on_setting_refused(const std::string& why) override;

 private:
  shared_output& output_;
};

// "ping", from the loop: "pong" and the text, once everything before it is done. A search for the
// engine's move is part of that, so the answer then follows its move (or the end of that search);
// pondering and analysis are not, and it comes at once.
void answer_ping(shared_output& output, std::string_view text);
// After the loop has ended the engine's search: whatever pongs waited for it go out.
void search_answered(shared_output& output);

}  // namespace varnik
