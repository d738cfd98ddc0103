#pragma once
// The UCI adapter: turns the protocol layer's calls into the engine's, and the engine's events
// into "info" and "bestmove" lines.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uci/engine_interface.h"
#include "uci/gui_interface.h"

namespace varnik {
struct config;
}

namespace varnik::uci {

class varnik_uci : public engine_interface {
 public:
  varnik_uci(const config& conf, std::shared_ptr<gui_interface> gui);
  ~varnik_uci() override;
  varnik_uci(const varnik_uci&) = delete;
  varnik_uci& operator=(const varnik_uci&) = delete;

  void new_game() override;
  bool set_position(const std::string& fen) override;
  void make_moves(const std::string& moves) override;
  search_request new_request() override;
  void go(const search_request& request) override;
  void ponder_hit() override;
  void stop() override;
  void quit() override;
  void get_ready() override;
  move to_move(const std::string& token) override;
  std::string name() override;
  std::string author() override;
  setting_values settings() override;
  setting_outcome set_option(const std::string& name, const std::string& value) override;

  // Plays the tokens in order; stops at the first that is not a legal move.
  virtual void make_moves(const std::vector<std::string>& moves);

  class impl;

 private:
  std::unique_ptr<impl> impl_;
};

// The UCI front-end: protocol loop and engine adapter, until "quit" or end of input.
// from_stdin: the "uci" line was already read from standard input.
void run_uci_mode(const config& conf, bool from_stdin);

}  // namespace varnik::uci

namespace varnik {
using uci::run_uci_mode;
}
