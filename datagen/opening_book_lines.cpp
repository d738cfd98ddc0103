/*
 * Turns a text file of opening lines into lists of moves. Each row is replayed on a board while it
 * is parsed, because a SAN move can only be resolved in the position where it is played. The
 * checksum covers the parsed moves and their order, so comments, spacing and weights do not change
 * it.
 */
#include "datagen/opening_book_lines.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "chess/make_move.h"
#include "chess/position.h"
#include "movegen/move_parser.h"

namespace varnik {

namespace {

// The move of a word, without the move number before it ("12.", "12...Nf6"); empty for a bare number.
std::string move_text(const std::string& word) {
  std::size_t start = 0;
  while (start < word.size() && std::isdigit(static_cast<unsigned char>(word[start]))) ++start;
  // Digits count as a move number only before a dot or at the word's end: "0-0" is returned whole,
  // "12" gives nothing, and "12." gives nothing through the last return.
  if (start == 0 || start == word.size() || word[start] != '.') return start == word.size() ? "" : word;
  while (start < word.size() && word[start] == '.') ++start;
  return word.substr(start);
}

bool read_line(const std::string& text, opening_line& line, std::string& problem) {
  std::istringstream words(text.substr(0, text.find('#')));
  std::string word;
  if (!(words >> word)) return true;  // blank or a comment
  position p;
  while (words >> word) {
    const std::string san = move_text(word);
    if (san.empty()) continue;
    move m = no_move;
    if (!parse_move(p, san, m, problem)) {
      problem = "\"" + san + "\": " + problem;
      return false;
    }
    line.push_back(m);
    apply_move(p, m);
  }
  // A row with a weight but no moves is an error, unlike a blank row.
  if (line.empty()) problem = "no moves";
  return !line.empty();
}

}  // namespace

// Stops at the first bad row; the lines read before it stay in lines.
bool read_opening_lines(const std::string& path, std::vector<opening_line>& lines, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string text;
  for (unsigned number = 1; std::getline(in, text); ++number) {
    opening_line line;
    std::string problem;
    if (!read_line(text, line, problem)) {
      error = path + ":" + std::to_string(number) + ": " + problem;
      return false;
    }
    // Blank and comment rows succeed with an empty line, which must not reach the list.
    if (!line.empty()) lines.push_back(std::move(line));
  }
  if (lines.empty()) {
    error = path + " holds no opening line";
    return false;
  }
  return true;
}

std::uint64_t opening_lines_checksum(const std::vector<opening_line>& lines) {
  std::uint64_t sum = 0xcbf29ce484222325ULL;  // FNV-1a over the moves, a line's end as move 0
  const auto add = [&](move m) {
    sum = (sum ^ (m & 0xff)) * 0x100000001b3ULL;
    sum = (sum ^ (m >> 8)) * 0x100000001b3ULL;
  };
  for (const opening_line& line : lines) {
    for (move m : line) add(m);
    // The end marker keeps one line of moves a, b apart from two lines a and b.
    add(no_move);
  }
  return sum;
}

}  // namespace varnik
