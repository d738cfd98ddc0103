/*
 * Reads weighted opening lines and enters each as drawn games into the builder. A line passes
 * through length check, comment removal, weight, move tokens and replay, and reaches the builder
 * only when all of these succeed, so a rejected line leaves no partial moves behind. Rejected
 * lines are reported as name:line and counted as skipped games.
 */
#include "book/opening_lines.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <vector>

#include "book/game_replay.h"
#include "book/pgn_reader.h"

namespace varnik {
namespace {

// One line of at most max_line_length characters; the rest of a longer line is read over.
bool read_bounded_line(std::istream& in, std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  // Taking characters from the buffer one by one keeps memory bounded however long the line is.
  // End of input counts as the end only before the first character, so a last line without a
  // newline is still returned.
  std::streambuf* buffer = in.rdbuf();
  if (!buffer) return false;
  int c = buffer->sbumpc();
  if (c == std::char_traits<char>::eof()) return false;
  for (; c != std::char_traits<char>::eof() && c != '\n'; c = buffer->sbumpc()) {
    // Surplus characters are dropped but still read, so the next call starts at the next line.
    if (line.size() < max_line_length) line.push_back(static_cast<char>(c));
    else too_long = true;
  }
  return true;
}

// Accepts whole numbers from 1 to 1000000; "0", "-3" and "1.5" fail and leave `weight` unchanged.
bool parse_weight(const std::string& word, double& weight) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || value == 0 || value > 1000000) return false;
  weight = value;
  return true;
}

}  // namespace

void import_opening_lines(std::istream& in, const std::string& name, book_builder& builder, problem_log& problems,
                          import_counts& counts) {
  std::string line;
  bool too_long = false;
  std::uint64_t line_number = 0;
  std::vector<std::string> texts;
  std::vector<played_move> played;
  // A negative limit would become a huge one when cast to size_t, so it is raised to 0.
  const std::size_t max_kept = static_cast<std::size_t>(std::max(0, builder.options().max_ply));
  while (read_bounded_line(in, line, too_long)) {
    ++line_number;
    // Left in place, the mark would stick to the first weight and make it unreadable.
    if (line_number == 1 && line.rfind("\xef\xbb\xbf", 0) == 0) line.erase(0, 3);  // UTF-8 byte order mark
    const std::string where = name + ":" + std::to_string(line_number);
    if (too_long) {
      problems.report(where, "line longer than " + std::to_string(max_line_length) + " characters");
      ++counts.games_skipped;
      continue;
    }
    const std::size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    std::istringstream words(line);
    std::string word;
    // Blank and comment-only lines are passed over without counting as read or skipped.
    if (!(words >> word)) continue;
    double weight = 0;
    if (!parse_weight(word, weight)) {
      problems.report(where, "bad weight \"" + word + "\"");
      ++counts.games_skipped;
      continue;
    }
    texts.clear();
    while (words >> word) {
      std::string text = move_token_text(word);
      if (!text.empty()) texts.push_back(std::move(text));
    }
    replay_failure failure;
    if (texts.empty()) {
      problems.report(where, "no moves");
      ++counts.games_skipped;
      continue;
    }
    if (!replay_moves(texts, max_kept, played, failure)) {
      problems.report(where, failure.message);
      ++counts.games_skipped;
      continue;
    }
    // A line of weight 12 adds 12 games and 6 points to each kept move, whichever side plays it.
    for (const played_move& ply : played) builder.add(ply.before, ply.m, weight, 0.5);
    ++counts.games_read;
  }
}

}  // namespace varnik
