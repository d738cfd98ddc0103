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
  varnik_uci(config& conf, std::shared_ptr<gui_interface> gui);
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
  std::uint64_t get_hash_size() override;
  std::uint64_t get_min_hash_size() override;
  void set_hash_size(std::uint64_t mib) override;
  unsigned get_threads() override;
  unsigned get_max_threads() override;
  void set_threads(unsigned count) override;
  bool use_book() override;
  void set_use_book(bool use) override;
  void set_multipv(unsigned count) override;
  void set_move_overhead(std::uint64_t ms) override;
  void set_chess960(bool enabled) override;
  void clear_hash() override;
  void set_show_wdl(bool show) override;
  void set_limit_strength(bool limited) override;
  void set_elo(int elo) override;

  // Plays the tokens in order; stops at the first that is not a legal move.
  virtual void make_moves(const std::vector<std::string>& moves);

  class impl;

 private:
  std::unique_ptr<impl> impl_;
};

// The UCI front-end: protocol loop and engine adapter, until "quit" or end of input.
// from_stdin: the "uci" line was already read from standard input.
void run_uci_mode(config& conf, bool from_stdin);

}  // namespace varnik::uci

namespace varnik {
using uci::run_uci_mode;
}
