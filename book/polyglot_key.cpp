/*
 * Links the engine's positions and moves with Polyglot's format. A key table is parsed from text
 * into 781 numbers, and polyglot_key XORs together those that apply to a position. The two move
 * converters are inverses for moves the generator produces. They bridge two differences: Polyglot
 * writes castling as the king taking its own rook, and its promotion codes are one lower than the
 * engine's piece numbers.
 */
#include "book/polyglot_key.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "movegen/movegen.h"

namespace varnik {
namespace {

// The table holds 12 * 64 = 768 piece-square numbers, then 4 for castling, 8 for en-passant files
// and 1 for the turn, 781 in all.
constexpr std::size_t castle_offset = 768;
constexpr std::size_t enpassant_offset = 772;
constexpr std::size_t turn_offset = 780;

bool is_separator(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == '{' || c == '}' || c == ';' || c == '[' ||
         c == ']';
}

// One word as a number: optional 0x, 1-16 hex digits, optional U/L suffixes.
bool parse_hex_word(std::string_view word, std::uint64_t& value) {
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word.remove_prefix(2);
  // U and L are no hex digits, so stripping them cannot shorten the number: "0x1fULL" becomes
  // "1f", which is 31.
  while (!word.empty() && (word.back() == 'u' || word.back() == 'U' || word.back() == 'l' || word.back() == 'L'))
    word.remove_suffix(1);
  // Sixteen hex digits fill 64 bits exactly; one more would shift the top digit out unnoticed.
  if (word.empty() || word.size() > 16) return false;
  value = 0;
  for (const char c : word) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    const unsigned digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    value = (value << 4) | digit;
  }
  return true;
}

}  // namespace

bool parse_polyglot_key_table(std::string_view text, polyglot_key_table& table, std::string& error) {
  std::size_t count = 0;
  std::size_t line = 1;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '\n') ++line;
    if (is_separator(c)) {
      ++at;
      continue;
    }
    // Comments are recognised only where a word could begin. The skip stops at the newline, so the
    // main loop still counts that line.
    if (c == '#' || text.substr(at, 2) == "//") {
      while (at < text.size() && text[at] != '\n') ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !is_separator(text[end])) ++end;
    const std::string_view word = text.substr(at, end - at);
    at = end;
    std::uint64_t value = 0;
    if (!parse_hex_word(word, value)) {
      error = "line " + std::to_string(line) + ": \"" + std::string(word.substr(0, 40)) + "\" is no hexadecimal number";
      return false;
    }
    // Checked before the store, so surplus numbers never write past the table. On failure the
    // table may already hold the numbers read so far.
    if (count == polyglot_key_count) {
      error = "more than " + std::to_string(polyglot_key_count) + " numbers";
      return false;
    }
    table[count++] = value;
  }
  if (count != polyglot_key_count) {
    error = std::to_string(count) + " numbers instead of " + std::to_string(polyglot_key_count);
    return false;
  }
  return true;
}

bool read_polyglot_key_table(const std::string& path, polyglot_key_table& table, std::string& error) {
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  // The table is about 14 kB as text; anything far larger is not one.
  std::string text;
  text.reserve(1 << 16);
  std::istreambuf_iterator<char> it(file), end;
  // Reading stops at 1 MiB; input left over after that means the file is refused, not cut short.
  for (; it != end && text.size() < (1u << 20); ++it) text.push_back(*it);
  if (it != end) {
    error = path + " is too large for a key table";
    return false;
  }
  if (!parse_polyglot_key_table(text, table, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

std::uint64_t polyglot_key(const polyglot_key_table& table, const position& p) {
  std::uint64_t key = 0;
  for (square sq = 0; sq < 64; ++sq) {
    const std::uint8_t byte = p.board[sq];
    const piece_type kind = kind_of(byte);
    if (kind == no_piece) continue;
    // Each kind has a black block followed by a white one. A white piece of kind 1 has index 1, so
    // on square 12 it uses entry 64 + 12 = 76.
    const unsigned piece_index = 2 * (kind - 1) + (color_of_byte(byte) == white ? 1 : 0);
    key ^= table[64 * piece_index + sq];
  }
  // A right is king side when its rook stands beyond the king's file.
  for (const color c : {white, black}) {
    const unsigned king_file = file_of(static_cast<square>(p.king_pos[c]));
    const unsigned rights = p.castle[c];
    // rights has one bit per rook file. With the king on file 4 and rights 0x81, the shift by 5
    // leaves bit 7, and the mask 0x0f below keeps bit 0, so both rights count.
    if (rights >> (king_file + 1)) key ^= table[castle_offset + 2 * c];
    if (rights & ((1u << king_file) - 1)) key ^= table[castle_offset + 2 * c + 1];
  }
  // The file counts when a pawn of the side to move stands beside the pawn that just made its
  // double step, whether or not taking it would be legal. Moves set the square only then, but a
  // FEN may name it with no such pawn.
  const square passed = p.enpassant_square;
  if (passed != 0 && has_square(p.bitboards[p.side_to_move][pawn_control], passed))
    key ^= table[enpassant_offset + file_of(passed)];
  if (p.side_to_move == white) key ^= table[turn_offset];
  return key;
}

move polyglot_to_move(const position& p, std::uint16_t polyglot_move) {
  // Three bits each, from the lowest: target file, target rank, source file, source rank,
  // promotion. For e2e4 that is 4 + (3 << 3) + (4 << 6) + (1 << 9) = 796.
  const square to = make_square(polyglot_move & 7, (polyglot_move >> 3) & 7);
  const square from = make_square((polyglot_move >> 6) & 7, (polyglot_move >> 9) & 7);
  const unsigned promotion = (polyglot_move >> 12) & 7;
  // Codes 1 to 4 are knight to queen and 0 is no promotion; 5 to 7 name no piece.
  if (promotion > 4) return no_move;
  const color us = static_cast<color>(p.side_to_move);
  // No ordinary move captures a piece of its own side, so this pattern can only mean castling.
  const bool king_takes_own_rook =
      p.board[from] == board_byte(us, king) && p.board[to] == board_byte(us, rook) && promotion == 0;
  for (const move m : calculate_moves(p)) {
    if (move_source(m) != from) continue;
    if (king_takes_own_rook) {
      // The engine's castling move targets the king's final file, 6 or 2, wherever the rook stood.
      // Requiring is_castle keeps a plain king step to that square from matching.
      const unsigned castle_file = file_of(to) > file_of(from) ? 6 : 2;
      if (is_castle(m) && move_target(m) == make_square(castle_file, rank_of(from))) return m;
      continue;
    }
    if (move_target(m) != to) continue;
    if (promotion == 0 ? !is_promotion(m) : (is_promotion(m) && promotion_piece(m) == static_cast<int>(promotion) + 1))
      return m;
  }
  // Book data that matches no generated move ends here, so callers must expect no_move.
  return no_move;
}

std::uint16_t move_to_polyglot(const position& p, move m) {
  square from = move_source(m);
  square to = move_target(m);
  unsigned promotion = 0;
  if (is_castle(m)) {
    const unsigned rights = p.castle[p.side_to_move];
    const bool king_side = file_of(to) == 6;
    unsigned rook_file = 0;
    for (unsigned f = 0; f < 8; ++f) {
      if (!(rights & (1u << f))) continue;
      // King side keeps overwriting and ends with the highest file, while queen side stops at the
      // lowest. Rights 0x81 give 7 and 0.
      if (king_side || rook_file == 0) rook_file = f;
      if (!king_side) break;
    }
    to = make_square(rook_file, rank_of(from));
  } else if (is_promotion(m)) {
    // Undoes the + 1 in polyglot_to_move, so a queen, 5 in the engine, becomes 4.
    promotion = promotion_piece(m) - 1;
  }
  return static_cast<std::uint16_t>(file_of(to) | (rank_of(to) << 3) | (file_of(from) << 6) | (rank_of(from) << 9) |
                                    (promotion << 12));
}

}  // namespace varnik
