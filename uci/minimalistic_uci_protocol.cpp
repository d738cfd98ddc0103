#include "uci/minimalistic_uci_protocol.h"

#include <algorithm>
#include <cassert>
#include <iostream>
#include <limits>
#include <vector>

#include "shell/input_line.h"
#include "shell/logger.h"

namespace varnik::uci {

namespace {

// Clock values are capped at about thirty years so that no time arithmetic can overflow.
constexpr std::int64_t max_clock_ms = 1000000000000;

// A whole token of an optional sign and decimal digits; saturates at the 64-bit limits.
std::optional<std::int64_t> parse_go_integer(const std::string& token) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  if (i == token.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
      value = std::numeric_limits<std::int64_t>::max();
    else value = value * 10 + digit;
  }
  return negative ? -value : value;
}

// Milliseconds of a clock value: a negative clock counts as no time left.
duration clock_milliseconds(std::int64_t ms) {
  // Must precede the cast below, which would turn -1 into a huge unsigned value.
  if (ms < 0) ms = 0;
  if (ms > max_clock_ms) ms = max_clock_ms;
  return duration::milliseconds(static_cast<std::uint64_t>(ms));
}

std::uint64_t non_negative(std::int64_t value) { return value < 0 ? 0 : static_cast<std::uint64_t>(value); }

int clamp_to_int(std::int64_t value) {
  // Clamped first, since a plain cast would keep only the low bits: 4294967297 would become 1.
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

bool is_separator(char c) { return c == ' ' || c == '\t'; }

// The text after the first token, from its first character that is no separator.
std::string text_after_first_token(const std::string& line) {
  // Three passes: leading separators, the first token, the separators after it. A line of one
  // token leaves i at the end, where substr() gives an empty text.
  std::size_t i = 0;
  while (i < line.size() && is_separator(line[i])) ++i;
  while (i < line.size() && !is_separator(line[i])) ++i;
  while (i < line.size() && is_separator(line[i])) ++i;
  return line.substr(i);
}

// Joins tokens begin up to but not including end with single blanks, whatever spacing the line
// had. An empty range gives an empty text.
std::string joined(const std::vector<std::string>& tokens, std::size_t begin, std::size_t end) {
  std::string text;
  for (std::size_t i = begin; i < end; ++i) text += (i == begin ? "" : " ") + tokens[i];
  return text;
}

// The text from the token of that index (from 0) to the end of the line, without blanks at its
// end: a string option's value, which may hold blanks of its own (a path).
std::string text_from_token(const std::string& line, std::size_t index) {
  std::size_t i = 0;
  for (std::size_t skipped = 0; skipped <= index; ++skipped) {
    if (skipped > 0)
      while (i < line.size() && !is_separator(line[i])) ++i;
    while (i < line.size() && is_separator(line[i])) ++i;
  }
  std::size_t end = line.size();
  while (end > i && is_separator(line[end - 1])) --end;
  return line.substr(i, end - i);
}

// The name of "setoption name NAME" without a value: every token after "name".
std::string name_of_button(const std::vector<std::string>& tokens) { return joined(tokens, 1, tokens.size()); }

const char* kind_word(setting_kind kind) {
  switch (kind) {
    case setting_kind::check:
      return "check";
    case setting_kind::spin:
      return "spin";
    case setting_kind::combo:
      return "combo";
    case setting_kind::button:
      return "button";
    case setting_kind::string:
      return "string";
  }
  return "";
}

// The "option" line of a row, with the value it has now as its default.
std::string option_line(const setting_row& row, const setting_values& values) {
  std::string line = "option name " + std::string(row.name) + " type " + kind_word(row.kind);
  const std::string value = setting_text(row, values);
  switch (row.kind) {
    case setting_kind::spin:
      return line + " default " + value + " min " + std::to_string(row.low) + " max " + std::to_string(row.high);
    case setting_kind::check:
      return line + " default " + value;
    case setting_kind::combo:
      line += " default " + value;
      for (const std::string_view choice : row.choices) line += " var " + std::string(choice);
      return line;
    case setting_kind::string:
      return line + " default " + (value.empty() ? "<empty>" : value);
    case setting_kind::button:
      break;
  }
  return line;
}

}  // namespace

std::vector<std::string> split_uci_tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_separator(line[i])) ++i;
    const std::size_t begin = i;
    while (i < line.size() && !is_separator(line[i])) ++i;
    // Trailing separators leave i equal to begin at the end of the line; without this test they
    // would add an empty token. " go  depth " gives "go" and "depth".
    if (i > begin) tokens.push_back(line.substr(begin, i - begin));
  }
  return tokens;
}

minimalistic_uci_protocol::minimalistic_uci_protocol() : minimalistic_uci_protocol(std::cin, std::cout, std::cerr) {}

minimalistic_uci_protocol::minimalistic_uci_protocol(std::istream& in, std::ostream& out, std::ostream& err)
    : in_(in), out_(out), err_(err) {}

void minimalistic_uci_protocol::set_engine_interface(engine_interface* engine) { callbacks_ = engine; }

void minimalistic_uci_protocol::write_line(const std::string& line) {
  // The line is put together before the lock is taken, so the lock covers just the write and the
  // flush. The flush matters because a GUI reading a pipe would otherwise wait for text still in
  // the buffer.
  const std::string whole = line + '\n';
  scoped_lock lock(write_mutex_);
  out_.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  out_.flush();
}

void minimalistic_uci_protocol::complain(const std::string& line) {
  const std::string whole = line + '\n';
  // The same mutex as for the output stream, so a complaint cannot cut into a protocol line where
  // both streams end up in one place.
  scoped_lock lock(write_mutex_);
  err_.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  err_.flush();
}

void minimalistic_uci_protocol::tell_best_move(const std::string& best_move, const std::string& ponder_move) {
  std::string line = "bestmove " + best_move;
  if (!ponder_move.empty()) line += " ponder " + ponder_move;
  write_line(line);
}

void minimalistic_uci_protocol::tell_info(const info_list& info) {
  std::string line = "info";
  // A key may itself hold a blank: the pairs ("depth", "5") and ("score cp", "31") become "info
  // depth 5 score cp 31".
  for (const auto& [key, value] : info) line += ' ' + key + ' ' + value;
  write_line(line);
}

void minimalistic_uci_protocol::init() {
  assert(callbacks_ && "callbacks not set");
  write_line("id name " + callbacks_->name() + "\nid author " + callbacks_->author());
  const setting_values values = callbacks_->settings();
  for (const setting_row& row : setting_rows())
    if (row.uci) write_line(option_line(row, values));
  write_line("uciok");
  connected_ = true;
}

void minimalistic_uci_protocol::run(bool uci_already_received) {
  // The caller has already consumed the "uci" line, so its answer is due before the first read.
  if (uci_already_received) init();
  std::string line;
  while (read_input_line(in_, line)) {
    logger::log_input(line);
    if (connected_) {
      // Only "quit" returns false. End of input also ends the loop, through the read above.
      if (!handle_connected(line)) break;
    } else {
      handle_not_connected(line);
    }
  }
}

void minimalistic_uci_protocol::handle_not_connected(const std::string& line) {
  const std::vector<std::string> tokens = split_uci_tokens(line);
  if (!tokens.empty() && tokens[0] == "uci") init();
  else complain("unknown command when not connected: " + line);
}

bool minimalistic_uci_protocol::handle_connected(const std::string& line) {
  const std::vector<std::string> tokens = split_uci_tokens(line);
  const std::string command = tokens.empty() ? std::string() : tokens[0];
  const std::vector<std::string> arguments(tokens.begin() + (tokens.empty() ? 0 : 1), tokens.end());

  if (command == "isready") {
    // The tables are paid for here, where a GUI waits for the answer, not on the clock.
    callbacks_->get_ready();
    write_line("readyok");
  } else if (command == "quit") {
    callbacks_->quit();
    connected_ = false;
    return false;
  } else if (command == "stop") {
    callbacks_->stop();
  } else if (command == "ucinewgame") {
    callbacks_->new_game();
  } else if (command == "position") {
    handle_position(arguments, text_after_first_token(line));
  } else if (command == "go") {
    handle_go(arguments);
  } else if (command == "ponderhit") {
    callbacks_->ponder_hit();
  } else if (command == "setoption") {
    handle_setoption(arguments, text_after_first_token(line));
  } else if (command == "debug") {
    if (arguments.size() == 1 && (arguments[0] == "on" || arguments[0] == "off"))
      callbacks_->set_debug(arguments[0] == "on");
    else complain("malformed debug: " + line);
  } else if (command == "uci") {
    init();  // a GUI that restarts its session asks again
  } else {
    complain("unknown command when connected: " + line);
  }
  return true;
}

void minimalistic_uci_protocol::handle_position(const std::vector<std::string>& tokens, const std::string& text) {
  const auto moves_at = std::find(tokens.begin(), tokens.end(), "moves");
  const std::size_t moves_index = static_cast<std::size_t>(moves_at - tokens.begin());
  const std::string kind = tokens.empty() ? std::string() : tokens[0];
  // A position that is refused changes nothing: its moves belong to it, not to the game held.
  const std::string moves_dropped = moves_at == tokens.end() ? "" : " (its moves are not played)";

  if (kind == "fen") {
    // The FEN's fields, single blanks between them. An empty text would mean the starting
    // position, so a missing FEN is refused here.
    const std::string fen = moves_index > 1 ? joined(tokens, 1, moves_index) : std::string();
    if (fen.empty() || !callbacks_->set_position(fen)) return complain("failed to set position" + moves_dropped);
  } else if (kind == "startpos") {
    callbacks_->set_position("");
  } else {
    return complain("unknown parameter with position command: " + text + moves_dropped);
  }

  if (moves_at != tokens.end()) callbacks_->make_moves(joined(tokens, moves_index + 1, tokens.size()));
}

void minimalistic_uci_protocol::handle_go(const std::vector<std::string>& tokens) {
  search_limits limits;
  limits.start = timestamp::now();
  // A "go" states the whole clock: a clock it does not give is none.
  reported_clock clock;
  clock.wtime = duration::infinity();
  clock.btime = duration::infinity();

  std::size_t next = 0;
  std::string token;
  auto read = [&] {
    if (next == tokens.size()) return false;
    token = tokens[next++];
    return true;
  };
  bool have_token = read();
  while (have_token) {
    const std::string keyword = token;
    have_token = false;
    if (keyword == "searchmoves") {
      while ((have_token = read())) {
        const move m = callbacks_->to_move(token);
        if (m == no_move) break;
        limits.search_moves.insert(m);
      }
      continue;  // the token that ended the list, if any, is the next keyword
    }
    if (keyword == "ponder") {
      limits.ponder = true;
    } else if (keyword == "infinite") {
      limits.infinite = true;
    } else if (keyword == "wtime" || keyword == "btime" || keyword == "winc" || keyword == "binc" ||
               keyword == "movetime" || keyword == "movestogo" || keyword == "depth" || keyword == "nodes" ||
               keyword == "mate") {
      std::optional<std::int64_t> value;
      if (read()) value = parse_go_integer(token);
      if (!value) break;  // the rest of the line is ignored
      if (keyword == "wtime") clock.wtime = clock_milliseconds(*value);
      else if (keyword == "btime") clock.btime = clock_milliseconds(*value);
      else if (keyword == "winc") clock.winc = clock_milliseconds(*value);
      else if (keyword == "binc") clock.binc = clock_milliseconds(*value);
      // A zero movetime would read as none given and so as a search without end.
      else if (keyword == "movetime") limits.movetime = clock_milliseconds(std::max<std::int64_t>(1, *value));
      else if (keyword == "movestogo") clock.movestogo = clamp_to_int(std::max<std::int64_t>(0, *value));
      // Below 1 reads as 1 (an answer at once, not a search without end); above the deepest
      // search as that.
      else if (keyword == "depth") limits.depth = std::clamp(clamp_to_int(*value), 1, max_search_ply);
      // A limit of zero would mean none; the smallest real limit is one.
      else if (keyword == "nodes") limits.nodes = std::max<std::uint64_t>(1, non_negative(*value));
      else limits.mate = clamp_to_int(std::max<std::int64_t>(1, *value));
    }
    have_token = read();
  }

  callbacks_->go(limits, clock);
}

void minimalistic_uci_protocol::handle_setoption(const std::vector<std::string>& tokens, const std::string& text) {
  auto token = [&](std::size_t i) { return i < tokens.size() ? tokens[i] : std::string(); };
  // A name may have blanks ("Move Overhead"): it runs from the second token up to "value". Without
  // that keyword the second and fourth tokens are taken as name and value all the same.
  const auto value_at = std::find(tokens.begin() + std::min<std::size_t>(tokens.size(), 2), tokens.end(), "value");
  const bool value_keyword = value_at != tokens.end();
  const std::size_t value_index = value_keyword ? static_cast<std::size_t>(value_at - tokens.begin()) : 2;
  std::string name = token(1);
  for (std::size_t i = 2; i < value_index; ++i) name += ' ' + tokens[i];
  const setting_row* row = find_setting(name);
  // A string is the rest of the line, and may be empty (GUIs write it "<empty>").
  const bool is_string = row != nullptr && row->kind == setting_kind::string;
  std::string value = is_string ? text_from_token(text, value_index + 1) : token(value_index + 1);
  if (is_string && value == "<empty>") value.clear();
  const bool complete = value_keyword && (is_string || value_index + 1 < tokens.size());
  const std::string malformed = "malformed setoption: " + text;
  // A button has a name and no value.
  const setting_row* button = find_setting(name_of_button(tokens));
  if (token(0) == "name" && !value_keyword && button != nullptr && button->kind == setting_kind::button) {
    callbacks_->set_option(std::string(button->name), "");
    return;
  }
  if (!complete || token(0) != "name") complain(malformed);
  if (row == nullptr || !row->uci) return complain("Unknown option: " + text);
  if (callbacks_->set_option(name, value) == setting_outcome::malformed) complain(malformed);
}

}  // namespace varnik::uci
