/*
 * Splits PGN text into games, one per call to next_game, taking one character at a time from the
 * stream buffer. Input is consumed through get, which keeps the line number and line-start flag
 * right, while peek lets next_game pick a handler first. Tag pairs go to read_tag, move tokens to
 * read_symbol and then move_token_text. Bad syntax does not throw: the first problem is stored in
 * the game and reading goes on where it can. Position and game count live in the reader, so each
 * call continues where the last one stopped.
 */
#include "book/pgn_reader.h"

#include <cctype>

namespace varnik {
namespace {

constexpr int end_of_input = std::char_traits<char>::eof();

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Digits, dots, dashes and slashes belong to the set, so "12.Nf3" and "1/2-1/2" each arrive as one
// token. The range test must come before std::isalnum, whose result for other bytes may depend on
// the locale.
bool is_symbol_char(int c) {
  if (c == end_of_input || c < 0 || c > 127) return false;
  return std::isalnum(c) || c == '_' || c == '+' || c == '#' || c == '=' || c == ':' || c == '-' || c == '/' ||
         c == '!' || c == '?' || c == '.';
}

bool is_result(std::string_view token) { return token == "1-0" || token == "0-1" || token == "1/2-1/2"; }

void set_problem(pgn_game& game, std::string message, std::uint64_t line) {
  if (!game.problem.empty()) return;
  game.problem = std::move(message);
  game.problem_line = line;
}

}  // namespace

std::string pgn_game::tag(std::string_view name) const {
  for (const auto& [tag_name, value] : tags) {
    if (tag_name == name) return value;
  }
  return {};
}

std::string move_token_text(std::string_view token) {
  std::size_t digits = 0;
  while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits]))) ++digits;
  if (digits == token.size()) return {};  // a bare move number
  std::size_t start = 0;
  // Leading digits go only when a dot follows: "12...Nf6" becomes "Nf6", while "0-0" keeps its
  // zero. The index is in range because empty and all-digit tokens have already returned.
  if (token[digits] == '.') start = digits;
  while (start < token.size() && token[start] == '.') ++start;
  std::size_t end = token.size();
  while (end > start && (token[end - 1] == '!' || token[end - 1] == '?')) --end;
  std::string_view text = token.substr(start, end - start);
  // "exd6e.p." names the en-passant capture that "exd6" already is.
  constexpr std::string_view en_passant = "e.p.";
  // Annotation marks are gone by now, so "exd6e.p.!" matches too. The strict size test leaves a
  // lone "e.p." whole, and next_game drops it.
  if (text.size() > en_passant.size() && text.substr(text.size() - en_passant.size()) == en_passant)
    text.remove_suffix(en_passant.size());
  return std::string(text);
}

// Asking the buffer directly leaves the stream's own eof and fail flags unset; a stream without a
// buffer reads as empty input.
int pgn_reader::peek() { return in_.rdbuf() ? in_.rdbuf()->sgetc() : end_of_input; }

int pgn_reader::get() {
  const int c = in_.rdbuf() ? in_.rdbuf()->sbumpc() : end_of_input;
  if (c == '\n') {
    ++line_;
    at_line_start_ = true;
  } else if (c != end_of_input) {
    at_line_start_ = false;
  }
  return c;
}

// Some programs begin their files with the UTF-8 byte order mark.
void pgn_reader::skip_byte_order_mark() {
  for (const int byte : {0xef, 0xbb, 0xbf}) {
    if (peek() != byte) return;
    get();
  }
  // The mark's bytes cleared the flag; without this reset a '%' right after them would not start
  // an escape line.
  at_line_start_ = true;
}

void pgn_reader::skip_line() {
  for (int c = get(); c != end_of_input && c != '\n'; c = get()) {
  }
}

// A brace comment; false (with a problem) when the input ends inside it.
bool pgn_reader::skip_comment(pgn_game& game) {
  const std::uint64_t start = line_;
  get();
  // Comments do not nest: the first '}' ends one, whatever stands before it.
  for (int c = get(); c != '}'; c = get()) {
    if (c == end_of_input) {
      set_problem(game, "comment not closed (truncated file)", start);
      return false;
    }
  }
  return true;
}

void pgn_reader::read_tag(pgn_game& game) {
  const std::uint64_t start = line_;
  get();  // '['
  while (peek() == ' ' || peek() == '\t') get();
  std::string name;
  // The name may grow one character past the limit; at 256 characters the loop stops and the size
  // test below rejects it.
  while (peek() != end_of_input && (std::isalnum(peek()) || peek() == '_') && name.size() <= max_token_length)
    name.push_back(static_cast<char>(get()));
  while (peek() == ' ' || peek() == '\t') get();
  if (name.empty() || name.size() > max_token_length || peek() != '"') {
    set_problem(game, "bad tag syntax", start);
    skip_line();
    return;
  }
  get();
  std::string value;
  bool closed = false;
  while (true) {
    int c = get();
    if (c == end_of_input || c == '\n') break;
    if (c == '"') {
      closed = true;
      break;
    }
    // A backslash makes the next character literal, so an escaped quote does not close the value.
    if (c == '\\') {
      c = get();
      if (c == end_of_input || c == '\n') break;
    }
    // Characters past the limit are dropped without a problem, but scanning goes on to the closing
    // quote.
    if (value.size() < max_tag_value_length) value.push_back(static_cast<char>(c));
  }
  if (!closed) {
    set_problem(game, "tag value not closed", start);
    // If a newline ended the value, get has consumed it already, and another skip would lose the
    // following line.
    if (!at_line_start_) skip_line();
    return;
  }
  while (peek() == ' ' || peek() == '\t') get();
  if (peek() != ']') {
    set_problem(game, "bad tag syntax", start);
    skip_line();
    return;
  }
  get();
  game.tags.emplace_back(std::move(name), std::move(value));
}

std::string pgn_reader::read_symbol(bool& too_long) {
  std::string token;
  too_long = false;
  // An overlong token is consumed to its end, so its tail is not taken for another move.
  while (is_symbol_char(peek())) {
    const int c = get();
    if (token.size() < max_token_length) {
      token.push_back(static_cast<char>(c));
    } else {
      too_long = true;
    }
  }
  return token;
}

bool pgn_reader::next_game(pgn_game& game) {
  if (games_ == 0) skip_byte_order_mark();
  // Passing blanks and escape lines first keeps trailing blank lines from counting as a game.
  while (true) {
    const int c = peek();
    if (c == end_of_input) return false;
    if (is_space(c)) {
      get();
    } else if (c == '%' && at_line_start_) {
      skip_line();
    } else {
      break;
    }
  }

  game = pgn_game{};
  game.number = ++games_;
  game.line = line_;
  bool in_movetext = false;
  std::uint64_t depth = 0;  // of variations; counted, never recursed into
  while (true) {
    const int c = peek();
    if (c == end_of_input) {
      set_problem(game,
                  depth > 0 ? "variation not closed (truncated file)" : "game ends without a result (truncated file)",
                  line_);
      return true;
    }
    if (is_space(c)) {
      get();
      continue;
    }
    if (c == '%' && at_line_start_) {
      skip_line();
      continue;
    }
    if (c == '[') {
      // The '[' stays unread, so the next call begins with it.
      if (at_line_start_ && (in_movetext || depth > 0)) {
        // The next game's tags: this one stopped without a result.
        set_problem(game, "game ends without a result", line_);
        return true;
      }
      if (in_movetext) {
        set_problem(game, "unexpected '['", line_);
        get();
        continue;
      }
      read_tag(game);
      continue;
    }
    in_movetext = true;
    // Comments are handled before the depth test, so a parenthesis inside one does not change the
    // depth.
    if (c == '{') {
      if (!skip_comment(game)) return true;
      continue;
    }
    if (c == ';') {
      skip_line();
      continue;
    }
    if (c == '(') {
      get();
      ++depth;
      continue;
    }
    if (c == ')') {
      if (depth == 0) set_problem(game, "unbalanced ')'", line_);
      else --depth;
      get();
      continue;
    }
    if (depth > 0) {
      get();  // inside a variation everything but comments and brackets is read over
      continue;
    }
    if (c == '*') {
      get();
      game.result = "*";
      return true;
    }
    if (c == '$') {
      get();
      while (peek() != end_of_input && std::isdigit(peek())) get();
      continue;
    }
    if (!is_symbol_char(c)) {
      // The character must still be consumed, or the loop would peek at it forever.
      set_problem(game, "unexpected character", line_);
      get();
      continue;
    }
    const std::uint64_t token_line = line_;
    bool too_long = false;
    const std::string token = read_symbol(too_long);
    // This test must precede move_token_text, which would return "1-0" unchanged as a move.
    if (is_result(token)) {
      game.result = token;
      return true;
    }
    if (too_long) {
      set_problem(game, "move text too long", token_line);
      continue;
    }
    std::string text = move_token_text(token);
    if (text.empty() || text == "e.p.") continue;
    if (game.moves.size() < max_moves_kept) game.moves.push_back(pgn_move_text{std::move(text), token_line});
  }
}

}  // namespace varnik
