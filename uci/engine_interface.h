#pragma once
// What the protocol layer may ask of the engine: everything about chess lives behind it.
#include <cstdint>
#include <string>

#include "platform/duration.h"
#include "platform/timestamp.h"

namespace varnik::uci {

enum calculate_mode {
  mode_normal = 0,     // a plain "go"
  mode_infinite = 1,   // "go infinite"
  mode_ponderhit = 2,  // "ponderhit"
};

// The clock data of a "go" command, plus the two search limits "nodes" and "mate".
struct go_times {
  duration wtime = duration::infinity();
  duration btime = duration::infinity();
  duration winc;
  duration binc;
  duration movetime;
  std::uint64_t movestogo = 0;
  std::uint64_t nodes = 0;  // stop after about this many nodes; 0 = no node limit
  std::uint64_t mate = 0;   // stop once a mate in this many moves is found; 0 = none
};

class engine_interface {
 public:
  virtual void new_game() = 0;
  // An empty text means the standard starting position.
  virtual void set_position(const std::string& fen) = 0;
  // Blank-separated moves in coordinate notation, played from the current position.
  virtual void make_moves(const std::string& moves) = 0;
  virtual void calculate(timestamp start, calculate_mode mode, const go_times& times, int depth, bool ponder,
                         const std::string& searchmoves) = 0;
  virtual void stop() = 0;
  virtual void quit() = 0;
  virtual bool is_move(const std::string& token) = 0;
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
  virtual void set_chess960(bool enabled) = 0;
  virtual ~engine_interface() = default;
};

}  // namespace varnik::uci
