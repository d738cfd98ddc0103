#pragma once
// How the search reports its progress, from the main search thread: every new best line, the
// root move it is on, and its diagnostics.
#include <cstdint>
#include <string>

#include "chess/move.h"
#include "platform/duration.h"

namespace varnik {

struct position;

class new_best_move_callback_base {
 public:
  virtual ~new_best_move_callback_base() = default;
  // pv: the line starting with the root move, ended by a 0 move.
  virtual void on_new_best_move(unsigned multipv, const position& pos, int depth, int seldepth, std::int16_t score,
                                std::uint64_t nodes, duration elapsed, const move* pv) = 0;
  // true: only the line that changed is reported; false: every line 1 ... MultiPV each time.
  virtual bool print_only_updates() { return false; }
  // The main search thread starts on the root move m, the number-th of its iteration (from 1).
  virtual void on_current_move(move, unsigned /*number*/, duration /*elapsed*/) {}
  // The search's diagnostics (its time control, why it stopped, its statistics): one or more
  // whole lines, each ended by a line feed. A search given no sink for them says nothing.
  virtual void on_diagnostics(const std::string& /*lines*/) {}
};

class null_new_best_move_callback : public new_best_move_callback_base {
 public:
  void on_new_best_move(unsigned, const position&, int, int, std::int16_t, std::uint64_t, duration,
                        const move*) override {}
};

}  // namespace varnik
