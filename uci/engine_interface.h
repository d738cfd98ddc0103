#pragma once
// What the protocol layer may ask of the engine: everything about chess lives behind it.
#include <cstdint>
#include <string>

#include "chess/move.h"
#include "engine/settings.h"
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
  // The settings (engine/settings.h): their values now, for the option lines, and a change by
  // the row's name.
  virtual setting_values settings() = 0;
  virtual setting_outcome set_option(const std::string& name, const std::string& value) = 0;
  virtual ~engine_interface() = default;
};

}  // namespace varnik::uci
