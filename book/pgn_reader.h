#pragma once
// Reads games from PGN text: tag pairs, then the moves, with comments, variations, NAGs, move
// numbers and annotation marks left out. The input is untrusted: it is read character by
// character (a line may be of any length), tokens are bounded, and every malformed game comes
// back with the first problem and its line so that the caller can report and skip it.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnik {

struct pgn_move_text {
  std::string text;
  std::uint64_t line;
};

struct pgn_game {
  std::uint64_t number = 0;  // 1-based within the input
  std::uint64_t line = 0;  // line of its first character
  std::vector<std::pair<std::string, std::string>> tags;
  std::vector<pgn_move_text> moves;  // the main line only
  std::string result;  // "1-0", "0-1", "1/2-1/2" or "*"; empty when missing
  std::string problem;  // the first problem; empty for a sound game
  std::uint64_t problem_line = 0;

  // The value of the first tag of that name, or empty.
  std::string tag(std::string_view name) const;
};

class pgn_reader {
 public:
  // At most this many main-line moves of a game are kept; later ones are read over.
  static constexpr std::size_t max_moves_kept = 1024;
  static constexpr std::size_t max_token_length = 255;
  static constexpr std::size_t max_tag_value_length = 4096;

  explicit pgn_reader(std::istream& in) : in_(in) {}

  // The next game; false when the input holds no further game.
  bool next_game(pgn_game& game);

 private:
  int peek();
  int get();
  void skip_byte_order_mark();
  void skip_line();
  bool skip_comment(pgn_game& game);
  void read_tag(pgn_game& game);
  std::string read_symbol(bool& too_long);

  std::istream& in_;
  std::uint64_t line_ = 1;
  bool at_line_start_ = true;
  std::uint64_t games_ = 0;
};

// A move token without its move number ("12.", "12..."), annotation marks ("!", "?!") and
// en-passant mark ("e.p."); empty when nothing is left.
std::string move_token_text(std::string_view token);

}  // namespace varnik
