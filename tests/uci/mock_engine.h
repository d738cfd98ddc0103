#pragma once
// An engine that only records what the protocol asks of it, one text per call.
#include <string>
#include <vector>

#include "shell/config.h"
#include "uci/engine_interface.h"

namespace varnik::uci::testing {

// The settings of an engine with 16 MiB of table, 8 threads (or fewer on a smaller machine) and a book.
inline setting_values mock_settings() {
  config conf;
  conf.memory = 16;
  conf.thread_count = 8;
  setting_values values = starting_settings(conf);
  return values;
}

class mock_engine : public engine_interface {
 public:
  std::vector<std::string> calls;
  setting_values values = mock_settings();

  void new_game() override { calls.push_back("new_game"); }
  // A text with "bad" in it is no position.
  bool set_position(const std::string& fen) override {
    calls.push_back("set_position '" + fen + "'");
    return fen.find("bad") == std::string::npos;
  }
  void make_moves(const std::string& moves) override { calls.push_back("make_moves '" + moves + "'"); }
  void go(const search_limits& r, const reported_clock& c) override {
    std::string moves;
    for (const move m : r.search_moves) moves += coordinates(m) + ' ';
    calls.push_back("go infinite " + std::to_string(r.infinite) + " wtime " + ms(c.wtime.value_or(duration())) +
                    " btime " + ms(c.btime.value_or(duration())) + " winc " + ms(c.winc) + " binc " + ms(c.binc) +
                    " movetime " + ms(r.movetime) + " movestogo " + std::to_string(c.movestogo) + " nodes " +
                    std::to_string(r.nodes) + " mate " + std::to_string(r.mate) + " depth " + std::to_string(r.depth) +
                    " ponder " + (r.ponder ? "1" : "0") + " searchmoves '" + moves + "'");
  }
  void ponder_hit() override { calls.push_back("ponder_hit"); }
  void set_debug(bool on) override { calls.push_back(std::string("set_debug ") + (on ? "1" : "0")); }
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
  setting_values settings() override { return values; }
  // The real rows read the value; the call records the value kept ("Hash 64"), or the button.
  setting_outcome set_option(const std::string& name, const std::string& value) override {
    const setting_row* row = find_setting(name);
    if (row == nullptr) return setting_outcome::unknown;
    const setting_outcome outcome = read_setting(*row, value, values);
    if (outcome == setting_outcome::set)
      calls.push_back(std::string(row->name) +
                      (row->kind == setting_kind::button ? "" : " " + setting_text(*row, values)));
    return outcome;
  }

 private:
  static std::string ms(const duration& d) { return d.is_infinity() ? "inf" : std::to_string(d.milliseconds()); }
  static std::string coordinates(move m) {
    auto text = [](square sq) {
      return std::string{static_cast<char>('a' + file_of(sq)), static_cast<char>('1' + rank_of(sq))};
    };
    return text(move_source(m)) + text(move_target(m));
  }
};

}  // namespace varnik::uci::testing
