#pragma once
// An engine that only records what the protocol asks of it, one text per call.
#include <string>
#include <vector>

#include "uci/engine_interface.h"

namespace varnik::uci::testing {

class mock_engine : public engine_interface {
 public:
  std::vector<std::string> calls;
  std::uint64_t hash_mib = 16;
  unsigned threads = 8;
  unsigned max_threads = 8;
  bool book = true;

  void new_game() override { calls.push_back("new_game"); }
  void set_position(const std::string& fen) override { calls.push_back("set_position '" + fen + "'"); }
  void make_moves(const std::string& moves) override { calls.push_back("make_moves '" + moves + "'"); }
  void calculate(timestamp, calculate_mode mode, const go_times& t, int depth, bool ponder,
                 const std::string& searchmoves) override {
    calls.push_back("calculate mode " + std::to_string(mode) + " wtime " + ms(t.wtime) + " btime " + ms(t.btime) +
                    " winc " + ms(t.winc) + " binc " + ms(t.binc) + " movetime " + ms(t.movetime) + " movestogo " +
                    std::to_string(t.movestogo) + " nodes " + std::to_string(t.nodes) + " mate " +
                    std::to_string(t.mate) + " depth " + std::to_string(depth) + " ponder " +
                    (ponder ? "1" : "0") + " searchmoves '" + searchmoves + "'");
  }
  void stop() override { calls.push_back("stop"); }
  void quit() override { calls.push_back("quit"); }
  // Coordinate moves of the usual shape count as legal.
  bool is_move(const std::string& token) override {
    auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rank = [](char c) { return c >= '1' && c <= '8'; };
    return (token.size() == 4 || token.size() == 5) && file(token[0]) && rank(token[1]) && file(token[2]) &&
           rank(token[3]);
  }
  std::string name() override { return "Mock 1"; }
  std::string author() override { return "Nobody"; }
  std::uint64_t get_hash_size() override { return hash_mib; }
  std::uint64_t get_min_hash_size() override { return 4; }
  void set_hash_size(std::uint64_t mib) override { calls.push_back("set_hash_size " + std::to_string(mib)); }
  unsigned get_threads() override { return threads; }
  unsigned get_max_threads() override { return max_threads; }
  void set_threads(unsigned count) override { calls.push_back("set_threads " + std::to_string(count)); }
  bool use_book() override { return book; }
  void set_use_book(bool use) override { calls.push_back(std::string("set_use_book ") + (use ? "1" : "0")); }
  void set_multipv(unsigned count) override { calls.push_back("set_multipv " + std::to_string(count)); }
  void set_chess960(bool enabled) override { calls.push_back(std::string("set_chess960 ") + (enabled ? "1" : "0")); }

 private:
  static std::string ms(const duration& d) { return d.is_infinity() ? "inf" : std::to_string(d.milliseconds()); }
};

}  // namespace varnik::uci::testing
