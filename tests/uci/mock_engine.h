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
  // A text with "bad" in it is no position.
  bool set_position(const std::string& fen) override {
    calls.push_back("set_position '" + fen + "'");
    return fen.find("bad") == std::string::npos;
  }
  void make_moves(const std::string& moves) override { calls.push_back("make_moves '" + moves + "'"); }
  search_request new_request() override {
    calls.push_back("new_request");
    return search_request{};
  }
  void go(const search_request& r) override {
    std::string moves;
    for (const move m : r.search_moves) moves += coordinates(m) + ' ';
    calls.push_back("go infinite " + std::to_string(r.infinite) + " wtime " + ms(r.wtime) + " btime " + ms(r.btime) +
                    " winc " + ms(r.winc) + " binc " + ms(r.binc) + " movetime " + ms(r.movetime) + " movestogo " +
                    std::to_string(r.movestogo) + " nodes " + std::to_string(r.nodes) + " mate " +
                    std::to_string(r.mate) + " depth " + std::to_string(r.depth) + " ponder " +
                    (r.ponder ? "1" : "0") + " searchmoves '" + moves + "'");
  }
  void ponder_hit() override { calls.push_back("ponder_hit"); }
  void stop() override { calls.push_back("stop"); }
  void quit() override { calls.push_back("quit"); }
  void get_ready() override { calls.push_back("get_ready"); }
  // Coordinate moves of the usual shape count as legal.
  move to_move(const std::string& token) override {
    auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rank = [](char c) { return c >= '1' && c <= '8'; };
    if ((token.size() != 4 && token.size() != 5) || !file(token[0]) || !rank(token[1]) || !file(token[2]) ||
        !rank(token[3]))
      return no_move;
    return encode_move(make_square(token[0] - 'a', token[1] - '1'), make_square(token[2] - 'a', token[3] - '1'));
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
  void set_move_overhead(std::uint64_t ms) override { calls.push_back("set_move_overhead " + std::to_string(ms)); }
  void set_chess960(bool enabled) override { calls.push_back(std::string("set_chess960 ") + (enabled ? "1" : "0")); }
  void clear_hash() override { calls.push_back("clear_hash"); }
  void set_show_wdl(bool show) override { calls.push_back(std::string("set_show_wdl ") + (show ? "1" : "0")); }
  void set_limit_strength(bool limited) override {
    calls.push_back(std::string("set_limit_strength ") + (limited ? "1" : "0"));
  }
  void set_elo(int elo) override { calls.push_back("set_elo " + std::to_string(elo)); }

 private:
  static std::string ms(const duration& d) { return d.is_infinity() ? "inf" : std::to_string(d.milliseconds()); }
  static std::string coordinates(move m) {
    auto text = [](square sq) { return std::string{static_cast<char>('a' + file_of(sq)), static_cast<char>('1' + rank_of(sq))}; };
    return text(move_source(m)) + text(move_target(m));
  }
};

}  // namespace varnik::uci::testing
