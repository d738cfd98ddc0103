#include "uci/minimalistic_uci_protocol.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>
#include <vector>

#include "search/calc_manager.h"
#include "search/time_management.h"
#include "shell/logger.h"

namespace varnik::uci {

namespace {

constexpr std::uint64_t max_hash_mib = 1048576;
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
    else
      value = value * 10 + digit;
  }
  return negative ? -value : value;
}

// Milliseconds of a clock value: a negative clock counts as no time left.
duration clock_milliseconds(std::int64_t ms) {
  if (ms < 0) ms = 0;
  if (ms > max_clock_ms) ms = max_clock_ms;
  return duration::milliseconds(static_cast<std::uint64_t>(ms));
}

std::uint64_t non_negative(std::int64_t value) { return value < 0 ? 0 : static_cast<std::uint64_t>(value); }

int clamp_to_int(std::int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

std::uint64_t clamp_option(std::int64_t value, std::uint64_t low, std::uint64_t high) {
  if (value < 0 || static_cast<std::uint64_t>(value) < low) return low;
  if (static_cast<std::uint64_t>(value) > high) return high;
  return static_cast<std::uint64_t>(value);
}

}  // namespace

std::optional<std::int64_t> parse_option_number(const std::string& token) {
  const char* begin = token.c_str();
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(begin, &end, 0);
  if (end == begin) return std::nullopt;
  return static_cast<std::int64_t>(value);  // out of range saturates, and is clamped later
}

std::optional<bool> parse_option_bool(const std::string& token) {
  for (const char* yes : {"true", "TRUE", "True", "1", "yes", "YES", "Yes"})
    if (token == yes) return true;
  for (const char* no : {"false", "FALSE", "False", "0", "no", "NO", "No"})
    if (token == no) return false;
  return std::nullopt;
}

minimalistic_uci_protocol::minimalistic_uci_protocol() : minimalistic_uci_protocol(std::cin, std::cout, std::cerr) {}

minimalistic_uci_protocol::minimalistic_uci_protocol(std::istream& in, std::ostream& out, std::ostream& err)
    : in_(in), out_(out), err_(err) {}

void minimalistic_uci_protocol::set_engine_interface(engine_interface* engine) { callbacks_ = engine; }

void minimalistic_uci_protocol::write_line(const std::string& line) {
  const std::string whole = line + '\n';
  scoped_lock lock(write_mutex_);
  out_.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  out_.flush();
}

void minimalistic_uci_protocol::complain(const std::string& line) {
  const std::string whole = line + '\n';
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
  std::string line = "info ";
  for (const auto& [key, value] : info) line += key + ' ' + value + ' ';
  write_line(line);
}

void minimalistic_uci_protocol::init() {
  assert(callbacks_ && "callbacks not set");
  write_line("id name " + callbacks_->name() + "\nid author " + callbacks_->author());
  write_line("option name Hash type spin default " + std::to_string(callbacks_->get_hash_size()) + " min " +
             std::to_string(callbacks_->get_min_hash_size()) + " max " + std::to_string(max_hash_mib));
  write_line("option name Threads type spin default " + std::to_string(callbacks_->get_threads()) +
             " min 1 max " + std::to_string(callbacks_->get_max_threads()));
  write_line(std::string("option name OwnBook type check default ") + (callbacks_->use_book() ? "true" : "false"));
  write_line("option name Ponder type check default true");
  write_line("option name MultiPV type spin default 1 min 1 max " + std::to_string(max_multipv));
  write_line("option name UCI_Chess960 type check default false");
  write_line("option name Move Overhead type spin default " + std::to_string(default_move_overhead_ms) +
             " min 0 max " + std::to_string(max_move_overhead_ms));
  write_line("uciok");
  connected_ = true;
}

void minimalistic_uci_protocol::run(bool uci_already_received) {
  if (uci_already_received) init();
  std::string line;
  while (std::getline(in_, line)) {
    logger::log_input(line);
    if (connected_) {
      if (!handle_connected(line)) break;
    } else {
      handle_not_connected(line);
    }
  }
}

void minimalistic_uci_protocol::handle_not_connected(const std::string& line) {
  if (line == "uci")
    init();
  else
    complain("unknown command when not connected: " + line);
}

bool minimalistic_uci_protocol::handle_connected(const std::string& line) {
  const std::size_t blank = line.find(' ');
  const std::string command = line.substr(0, blank);
  const std::string args = blank == std::string::npos ? std::string() : line.substr(blank + 1);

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
    handle_position(args);
  } else if (command == "go") {
    handle_go(args);
  } else if (command == "ponderhit") {
    callbacks_->ponder_hit();
  } else if (command == "setoption") {
    handle_setoption(args);
  } else {
    complain("unknown command when connected: " + line);
  }
  return true;
}

void minimalistic_uci_protocol::handle_position(const std::string& args) {
  static const std::string moves_keyword = "moves ";
  const std::size_t moves_at = args.find(moves_keyword);

  if (args.compare(0, 3, "fen") == 0) {
    const std::size_t fen_end = moves_at == std::string::npos ? args.size() : moves_at;
    const std::string fen = fen_end > 4 ? args.substr(4, fen_end - 4) : std::string();
    // An empty text would mean the starting position, so a missing FEN is refused here.
    if (fen.empty())
      complain("failed to set position");
    else
      callbacks_->set_position(fen);
  } else if (args.compare(0, 8, "startpos") == 0) {
    callbacks_->set_position("");
  } else {
    complain("unknown parameter with position command: " + args);
  }

  if (moves_at != std::string::npos) callbacks_->make_moves(args.substr(moves_at + moves_keyword.size()));
}

void minimalistic_uci_protocol::handle_go(const std::string& args) {
  search_request request = callbacks_->new_request();
  request.start = timestamp::now();

  std::istringstream tokens(args);
  std::string token;
  bool have_token = static_cast<bool>(tokens >> token);
  while (have_token) {
    const std::string keyword = token;
    have_token = false;
    if (keyword == "searchmoves") {
      while ((have_token = static_cast<bool>(tokens >> token))) {
        const move m = callbacks_->to_move(token);
        if (m == no_move) break;
        request.search_moves.insert(m);
      }
      continue;  // the token that ended the list, if any, is the next keyword
    }
    if (keyword == "ponder") {
      request.ponder = true;
    } else if (keyword == "infinite") {
      request.infinite = true;
    } else if (keyword == "wtime" || keyword == "btime" || keyword == "winc" || keyword == "binc" ||
               keyword == "movetime" || keyword == "movestogo" || keyword == "depth" || keyword == "nodes" ||
               keyword == "mate") {
      std::optional<std::int64_t> value;
      if (tokens >> token) value = parse_go_integer(token);
      if (!value) break;  // the rest of the line is ignored
      if (keyword == "wtime") request.wtime = clock_milliseconds(*value);
      else if (keyword == "btime") request.btime = clock_milliseconds(*value);
      else if (keyword == "winc") request.winc = clock_milliseconds(*value);
      else if (keyword == "binc") request.binc = clock_milliseconds(*value);
      // A zero movetime would read as none given and so as a search without end.
      else if (keyword == "movetime") request.movetime = clock_milliseconds(std::max<std::int64_t>(1, *value));
      else if (keyword == "movestogo") request.movestogo = clamp_to_int(std::max<std::int64_t>(0, *value));
      // Below 1 reads as 1 (an answer at once, not a search without end); above the engine's
      // own limit as that limit.
      else if (keyword == "depth") request.depth = std::clamp(clamp_to_int(*value), 1, request.max_depth);
      // A limit of zero would mean none; the smallest real limit is one.
      else if (keyword == "nodes") request.nodes = std::max<std::uint64_t>(1, non_negative(*value));
      else request.mate = clamp_to_int(std::max<std::int64_t>(1, *value));
    }
    have_token = static_cast<bool>(tokens >> token);
  }

  callbacks_->go(request);
}

void minimalistic_uci_protocol::handle_setoption(const std::string& args) {
  std::istringstream stream(args);
  std::vector<std::string> tokens;
  for (std::string token; stream >> token;) tokens.push_back(token);
  auto token = [&](std::size_t i) { return i < tokens.size() ? tokens[i] : std::string(); };
  // A name may have blanks ("Move Overhead"): it runs from the second token up to "value". Without
  // that keyword the second and fourth tokens are taken as name and value all the same.
  const auto value_at = std::find(tokens.begin() + std::min<std::size_t>(tokens.size(), 2), tokens.end(), "value");
  const bool value_keyword = value_at != tokens.end();
  const std::size_t value_index = value_keyword ? static_cast<std::size_t>(value_at - tokens.begin()) : 2;
  std::string name = token(1);
  for (std::size_t i = 2; i < value_index; ++i) name += ' ' + tokens[i];
  const std::string value = token(value_index + 1);
  const bool complete = value_keyword && value_index + 1 < tokens.size();
  const std::string malformed = "malformed setoption: " + args;
  if (!complete || token(0) != "name") complain(malformed);

  auto number = [&](std::uint64_t low, std::uint64_t high) -> std::optional<std::uint64_t> {
    const std::optional<std::int64_t> read = parse_option_number(value);
    if (!read) {
      complain(malformed);
      return std::nullopt;
    }
    return clamp_option(*read, low, high);
  };
  auto boolean = [&]() -> std::optional<bool> {
    const std::optional<bool> read = parse_option_bool(value);
    if (!read) complain(malformed);
    return read;
  };

  if (name == "Hash") {
    if (auto mib = number(callbacks_->get_min_hash_size(), max_hash_mib)) callbacks_->set_hash_size(*mib);
  } else if (name == "Threads") {
    if (auto count = number(1, callbacks_->get_max_threads())) callbacks_->set_threads(static_cast<unsigned>(*count));
  } else if (name == "OwnBook") {
    if (auto use = boolean()) callbacks_->set_use_book(*use);
  } else if (name == "MultiPV") {
    if (auto lines = number(1, max_multipv)) callbacks_->set_multipv(static_cast<unsigned>(*lines));
  } else if (name == "Ponder") {
    boolean();
  } else if (name == "UCI_Chess960") {
    if (auto enabled = boolean()) callbacks_->set_chess960(*enabled);
  } else if (name == "Move Overhead") {
    if (auto ms = number(0, max_move_overhead_ms)) callbacks_->set_move_overhead(*ms);
  } else {
    complain("Unknown option: " + args);
  }
}

}  // namespace varnik::uci
