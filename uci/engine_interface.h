#pragma once
// What the protocol layer may ask of the engine: everything about chess lives behind it.
#include <cstdint>
#include <string>

#include "chess/move.h"
#include "search/search_request.h"

namespace varnik::uci {

class engine_interface {
 public:
  virtual void new_game() = 0;
  // An empty text means the standard starting position. False, and the game unchanged, when the
  // text is no position.
  virtual bool set_position(const std::string& fen) = 0;
  // Blank-separated moves in coordinate notation, played from the current position.
  virtual void make_moves(const std::string& moves) = 0;
  // A request that carries the engine's settings; "go" adds what its text gives.
  virtual search_request new_request() = 0;
  virtual void go(const search_request& request) = 0;
  // Turns a ponder search into the search for the move, timed from now; nothing otherwise.
  virtual void ponder_hit() = 0;
  virtual void stop() = 0;
  virtual void quit() = 0;
  // "isready": whatever the next search needs and can be done now (the tables at their size) is
  // done before this returns; a running search is left alone.
  virtual void get_ready() = 0;
  // The legal move of the current position a token names; no move when it names none.
  virtual move to_move(const std::string& token) = 0;
  virtual std::string name() = 0;
  virtual std::string author() = 0;
  virtual std::uint64_t get_hash_size() = 0;  // MiB
  virtual std::uint64_t get_min_hash_size() = 0;
  virtual void set_hash_size(std::uint64_t mib) = 0;
  virtual unsigned get_threads() = 0;
  virtual unsigned get_max_threads() = 0;
  virtual void set_threads(unsigned count) = 0;
  virtual bool use_book() = 0;
  virtual void set_use_book(bool use) = 0;
  virtual void set_multipv(unsigned count) = 0;
  // The overhead a move is assumed to cost beyond its search until slower moves teach more.
  virtual void set_move_overhead(std::uint64_t ms) = 0;
  virtual void set_chess960(bool enabled) = 0;
  // UCI_ShowWDL: info lines with a score carry its win, draw and loss chances.
  virtual void set_show_wdl(bool show) = 0;
  // "Clear Hash": the tables are emptied, as in a fresh process.
  virtual void clear_hash() = 0;
  // UCI_LimitStrength and UCI_Elo (within the range): the strength of the next search.
  virtual void set_limit_strength(bool limited) = 0;
  virtual void set_elo(int elo) = 0;
  virtual ~engine_interface() = default;
};

}  // namespace varnik::uci
