#pragma once
// What the engine may tell the GUI: the protocol layer implements it, the engine adapter calls it.
#include <string>
#include <utility>
#include <vector>

namespace varnik::uci {

class engine_interface;

// Ordered key/value pairs of one "info" line; the order is the order on the wire.
using info_list = std::vector<std::pair<std::string, std::string>>;

class gui_interface {
 public:
  virtual void set_engine_interface(engine_interface* engine) = 0;
  // An empty ponder text means no move to ponder on.
  virtual void tell_best_move(const std::string& best_move, const std::string& ponder_move) = 0;
  virtual void tell_info(const info_list& info) = 0;
  // One whole line on the engine's error stream: complaints and diagnostics.
  virtual void complain(const std::string& line) = 0;
  virtual ~gui_interface() = default;
};

}  // namespace varnik::uci
