/*
 * Turns FEN text into a position and back, mirrors a FEN, and checks that a position is
 * consistent. Parsing splits the text into fields, fills the piece sets from the board field, has
 * update_derived compute what follows from them, then adds the castling rights and the hash. The
 * order matters: resolving 'K' and 'Q' needs the rooks and king in place, and the hash is computed
 * once side, castling and en passant are set. The result then has to pass verify_position, the
 * same check that can be run on a position from elsewhere.
 */
#include "chess/fen.h"

#include <cstdlib>
#include <iostream>
#include <limits>
#include <vector>

#include "chess/attackers.h"
#include "chess/attacks.h"

namespace varnik {

namespace {

// Indexed by piece kind, so the letters must stay in the order of the kinds from pawn to king; the
// blank fills slot 0.
constexpr std::string_view piece_letters = " PNBRQK";

// Piece kind of an upper-case letter, no_piece for anything else.
int kind_of_letter(char upper) {
  switch (upper) {
    case 'P':
      return pawn;
    case 'N':
      return knight;
    case 'B':
      return bishop;
    case 'R':
      return rook;
    case 'Q':
      return queen;
    case 'K':
      return king;
    default:
      return no_piece;
  }
}

bool is_space(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f'; }

// Splits text into whitespace-separated tokens without copying.
class token_reader {
 public:
  explicit token_reader(std::string_view text) : text_(text) {}

  // The token is a view into the caller's text and stays valid only as long as that text does. At
  // the end of the text it is set to empty and the result is false.
  bool next(std::string_view& token) {
    skip_space();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_space(text_[pos_])) ++pos_;
    token = text_.substr(start, pos_ - start);
    return !token.empty();
  }

  // Reads a leading integer the way a stream would: sign, then digits; false if none or
  // out of range.
  bool next_integer(std::int32_t& value) {
    skip_space();
    // Scans with a local index, so a failed read consumes nothing but white space, and value stays
    // untouched.
    std::size_t i = pos_;
    bool negative = false;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) negative = text_[i++] == '-';
    std::int64_t magnitude = 0;
    const std::size_t first_digit = i;
    for (; i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; ++i) {
      magnitude = magnitude * 10 + (text_[i] - '0');
      // Allows 2147483648, one more than the largest value, because that is the magnitude of the
      // smallest negative one. Testing after each digit also keeps the 64-bit sum from overflowing
      // on a long run of digits.
      if (magnitude > std::numeric_limits<std::int32_t>::max() + std::int64_t{1}) return false;
    }
    // Covers a lone sign, a letter and the end of the text.
    if (i == first_digit) return false;
    const std::int64_t result = negative ? -magnitude : magnitude;
    // Only +2147483648 gets this far without fitting; with a minus sign the same digits are valid.
    if (result > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(result);
    // Stops right after the last digit: "12abc" gives 12 and leaves "abc" to be read.
    pos_ = i;
    return true;
  }

 private:
  void skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Returns false so that a caller can store the message and leave in a single return statement.
bool fail(std::string* error, std::string_view message) {
  if (error != nullptr) *error = message;
  return false;
}

bool fail(std::string& error, std::string_view message) {
  error = message;
  return false;
}

bool read_enpassant(std::string_view token, position& p) {
  // Leaves the square as it is, so the caller has to clear it first. Zero can stand for "none"
  // because only ranks 3 and 6 are accepted below, never a1.
  if (token == "-") return true;
  if (token.size() != 2) return false;
  char letter = token[0];
  if (letter >= 'A' && letter <= 'H') letter = static_cast<char>(letter - 'A' + 'a');
  const char digit = token[1];
  if (letter < 'a' || letter > 'h' || (digit != '3' && digit != '6')) return false;
  // "e3" gives 2 * 8 + 4 = 20, and "d6" gives 5 * 8 + 3 = 43.
  p.enpassant_square = static_cast<std::uint8_t>((digit - '1') * 8 + (letter - 'a'));
  return true;
}

// Reads the board field into the kind sets; returns the failure message, or nullptr. A board
// that ends early is read with its missing squares empty; shortfall then says what is missing.
const char* read_board(std::string_view token, position& p, const char*& shortfall) {
  shortfall = nullptr;
  // Pieces are OR-ed in below, so whatever the position held before has to go first.
  for (auto& sets : p.bitboards) {
    for (auto& set : sets) set = 0;
  }
  int row = 7;
  int file = 0;
  bool last_was_digit = false;
  for (const char ch : token) {
    // The row drops to -1 after a slash that closes the eighth row; any further character is then
    // one too many.
    if (row < 0) return "More than eight rows given.";
    if (ch == '/') {
      if (file != 8) return "Less than eight squares specified in a row.";
      --row;
      file = 0;
      last_was_digit = false;
      continue;
    }
    if (file >= 8) return "More than eight squares specified in a row.";
    if (ch >= '1' && ch <= '8') {
      // "44" is refused although it adds up to eight: a run of empty squares must be written as
      // one digit.
      if (last_was_digit) return "Two concecutive numbers denoting free squares in same row.";
      file += ch - '0';
      last_was_digit = true;
      continue;
    }
    const bool is_white = ch >= 'A' && ch <= 'Z';
    const bool is_black = ch >= 'a' && ch <= 'z';
    const int kind = is_white   ? kind_of_letter(ch)
                     : is_black ? kind_of_letter(static_cast<char>(ch - 'a' + 'A'))
                                : no_piece;
    if (kind == no_piece) return "Invalid character in a row.";
    p.bitboards[is_white ? white : black][kind] |= square_bit(make_square(file, row));
    ++file;
    last_was_digit = false;
  }
  // Rows count down from 7, so a board that stops after "8/8/8" ends with row 5 and is short of
  // rows. In the last row only the number of squares can be lacking.
  if (row > 0) shortfall = "Less than eight rows given.";
  else if (row == 0 && file != 8) shortfall = "Less than eight squares specified in a row.";
  return nullptr;
}

// 'K' / 'Q' name the outermost rook on the back rank beyond the king; no right when that
// square is not on the back rank (the king stands elsewhere).
void add_outer_rook_right(position& p, color c, bool king_side) {
  const bitboard back_rank = c == white ? rank_1 : rank_8;
  // The king is added without the rank mask, which lets its own square win when no rook stands
  // beyond it. On the back rank its file then becomes a right, which check_castling_of refuses
  // because no rook is there.
  const bitboard candidates = (p.bitboards[c][rook] & back_rank) | p.bitboards[c][king];
  if (candidates == 0) return;
  // With a white king on e1 and rooks on a1 and h1 the candidates are squares 0, 4 and 7: 'K'
  // picks 7 and sets bit 0x80, 'Q' picks 0 and sets 0x01.
  const square sq = king_side ? bitscan_reverse(candidates) : bitscan(candidates);
  if (has_square(back_rank, sq)) p.castle[c] |= static_cast<std::uint8_t>(1u << file_of(sq));
}

// Letters A to H name the rook's file directly and cannot clash with K and Q. Rights are OR-ed in,
// so a repeated letter changes nothing, but the caller must have cleared them and read the board
// before.
bool read_castling(std::string_view token, position& p) {
  if (token == "-") return true;
  for (const char ch : token) {
    if (ch >= 'A' && ch <= 'H') {
      p.castle[white] |= static_cast<std::uint8_t>(1u << (ch - 'A'));
    } else if (ch >= 'a' && ch <= 'h') {
      p.castle[black] |= static_cast<std::uint8_t>(1u << (ch - 'a'));
    } else if (ch == 'K' || ch == 'Q') {
      add_outer_rook_right(p, white, ch == 'K');
    } else if (ch == 'k' || ch == 'q') {
      add_outer_rook_right(p, black, ch == 'k');
    } else {
      return false;
    }
  }
  return true;
}

std::string_view color_name(color c) { return c == white ? "white" : "black"; }

bool castling_failure(std::string& error, color c, std::string_view message) {
  error = std::string(color_name(c)) + std::string(message);
  return false;
}

// Rights hold one bit per rook file. They pass if there are at most two, a pair has the king
// between its files, each has a rook of that colour on its back rank, and the king stands where
// the chosen rules allow.
bool check_castling_of(const position& p, color c, std::string& error, bool chess960) {
  const unsigned rights = p.castle[c];
  if (rights == 0) return true;
  const unsigned king_file = file_of(static_cast<square>(p.king_pos[c]));
  const unsigned count = popcount(rights);
  if (count > 2) return castling_failure(error, c, "'s castling rights include too many sides");
  if (count == 2) {
    const unsigned low = bitscan(rights);
    const unsigned high = bitscan_reverse(rights);
    // Rights 0x81 give low 0 and high 7, so a king on any file passes here. A right on the king's
    // own file also passes, and falls to the rook test below.
    if (king_file < low || king_file > high)
      return castling_failure(error, c, "'s castling rights do not have king in center");
  }
  const square base = back_rank_base(c);
  for (bitboard files = rights; files != 0; files = remove_lowest(files)) {
    if (!has_square(p.bitboards[c][rook], base + bitscan(files)))
      return castling_failure(error, c, "'s castling rights do not match the rook positions");
  }
  const square king_square = static_cast<square>(p.king_pos[c]);
  const bool king_on_back_rank = !(king_square < base || king_square > base + 7);
  if (chess960) {
    // Files b to g only: the king starts between two rooks, so it can never start in a corner.
    if (!king_on_back_rank || king_file < 1 || king_file > 6)
      return castling_failure(error, c, "'s castling rights do not match the king positions");
  } else {
    if (king_square != base + 4)
      return castling_failure(error, c, "'s castling rights do not match the king positions");
    // Bits 0 and 7 are the a- and h-file, the only rook homes in standard chess.
    if ((rights & ~0x81u) != 0)
      return castling_failure(error, c, "'s castling rights on rooks other than A and H file");
  }
  return true;
}

// Tests that the last move can have been a double step, not that a pawn is able to capture. For
// White to move and e6 (44), e6 and e7 (52) must be empty and a black pawn must stand on e5 (36).
bool check_enpassant(const position& p, std::string& error) {
  const square ep = p.enpassant_square;
  if (ep == 0) return true;
  const bool white_to_move = p.side_to_move == white;
  const bool on_right_rank = white_to_move ? (ep >= 40 && ep <= 47) : (ep >= 16 && ep <= 23);
  if (!on_right_rank) return fail(error, "Enpassant square incorrect");
  // The pawn that moved passed over ep from behind it and now stands in front of it.
  const square behind = white_to_move ? ep + 8 : ep - 8;
  const square in_front = white_to_move ? ep - 8 : ep + 8;
  const bitboard occupied = p.bitboards[white][all_pieces] | p.bitboards[black][all_pieces];
  if (has_square(occupied, ep) || has_square(occupied, behind))
    return fail(error, "Incorrect enpassant square, pawn could not have made double-move.");
  const color mover = white_to_move ? black : white;
  if (!has_square(p.bitboards[mover][pawn], in_front))
    return fail(error, "Incorrect enpassant square, there is no corresponding pawn.");
  return true;
}

bool check_board_bytes(const position& p, std::string& error) {
  for (square sq = 0; sq < 64; ++sq) {
    const std::uint8_t byte = p.board[sq];
    const int kind = kind_of(byte);
    if (kind != no_piece) {
      // The range test comes first, so an invalid kind is never used to select a set.
      if (kind > king || !has_square(p.bitboards[color_of_byte(byte)][kind], sq))
        return fail(error, "Board contains wrong data.");
    } else if (has_square(p.bitboards[white][all_pieces] | p.bitboards[black][all_pieces], sq)) {
      return fail(error, "Board contains non-empty square where it should be empty.");
    }
  }
  return true;
}

}  // namespace

bool parse_fen(bool chess960, std::string_view text, position& p, std::string* error) {
  token_reader reader(text);
  std::string_view board_field, side_field, castling_field, enpassant_field;
  // The first four fields are required; the clock after them is optional.
  if (!reader.next(board_field) || !reader.next(side_field) || !reader.next(castling_field) ||
      !reader.next(enpassant_field))
    return fail(error, "String too short to be a legal FEN.");

  if (side_field != "w" && side_field != "W" && side_field != "b" && side_field != "B")
    return fail(error, "Invalid side-to-move.");
  p.side_to_move = side_field == "w" || side_field == "W" ? white : black;
  // The readers below only add rights or set a square, and "-" changes nothing, so both must start
  // out cleared.
  p.castle[white] = p.castle[black] = 0;
  p.enpassant_square = 0;

  if (!read_enpassant(enpassant_field, p)) return fail(error, "Invalid en-passant square.");
  const char* shortfall = nullptr;
  if (const char* message = read_board(board_field, p, shortfall)) return fail(error, message);
  update_derived(p);

  if (!read_castling(castling_field, p)) return fail(error, "Invalid castling rights.");
  // verify_position recomputes the hash and compares it, so this has to follow the last change to
  // side, castling or en passant.
  p.hash = compute_hash(p);

  // A board that ends early is a position only when what it gives is one; else what is missing
  // is the reason.
  std::string message;
  if (!verify_position(p, message)) return fail(error, shortfall != nullptr ? shortfall : message);
  // verify_position applied the wider Chess960 rule. A right for a rook on b1 can pass there and
  // is refused here in standard chess.
  if (!chess960 && !validate_castling_rights(p, message, false)) return fail(error, message);

  std::int32_t clock = 0;
  // A missing or unreadable clock is no error; the position keeps the clock it came with.
  if (reader.next_integer(clock)) p.halfmove_clock = clock;
  return true;
}

std::string position_to_fen(bool chess960, const position& p) {
  std::string fen;
  for (int row = 7; row >= 0; --row) {
    int empty_run = 0;
    for (int file = 0; file < 8; ++file) {
      const std::uint8_t byte = p.board[make_square(file, row)];
      const int kind = kind_of(byte);
      // Counting an out-of-range kind as empty keeps the index into piece_letters within bounds.
      if (kind == no_piece || kind > king) {
        ++empty_run;
        continue;
      }
      // The pending run must be written before the piece: a lone white king on the e-file gives
      // "4K3".
      if (empty_run > 0) fen += static_cast<char>('0' + empty_run);
      empty_run = 0;
      const char letter = piece_letters[kind];
      fen += is_black_byte(byte) ? static_cast<char>(letter - 'A' + 'a') : letter;
    }
    if (empty_run > 0) fen += static_cast<char>('0' + empty_run);
    if (row > 0) fen += '/';
  }
  fen += p.side_to_move == white ? " w " : " b ";

  const std::size_t castling_start = fen.size();
  // White rights 0x81 come out as "AH" here and as "KQ" in the standard form.
  if (chess960) {
    for (color c : {white, black}) {
      for (int file = 0; file < 8; ++file) {
        if ((p.castle[c] >> file) & 1) fen += static_cast<char>((c == white ? 'A' : 'a') + file);
      }
    }
  } else {
    if (p.castle[white] & 0x80) fen += 'K';
    if (p.castle[white] & 0x01) fen += 'Q';
    if (p.castle[black] & 0x80) fen += 'k';
    if (p.castle[black] & 0x01) fen += 'q';
  }
  if (fen.size() == castling_start) fen += '-';

  fen += ' ';
  if (p.enpassant_square != 0) {
    fen += static_cast<char>('a' + file_of(p.enpassant_square));
    fen += static_cast<char>('1' + rank_of(p.enpassant_square));
  } else {
    fen += '-';
  }
  return fen;
}

// Reverses the order of the rows, changes the side to move, swaps the en-passant rank and flips
// the case of the piece letters. The files stay as they are.
std::string mirror_fen(std::string_view text) {
  const std::size_t space = text.find(' ');
  const std::string_view board = text.substr(0, space);
  std::string rest(space == std::string_view::npos ? std::string_view{} : text.substr(space + 1));

  std::vector<std::string_view> rows;
  for (std::size_t start = 0;;) {
    const std::size_t slash = board.find('/', start);
    rows.push_back(board.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::string result;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (row != rows.rbegin()) result += '/';
    result += *row;
  }
  result += ' ';
  // "B" is black to move as well: the mirror of a mirrored text must be the original side.
  result += !rest.empty() && (rest[0] == 'b' || rest[0] == 'B') ? 'w' : 'b';
  if (!rest.empty()) {
    char& last = rest.back();
    // Rank 6 mirrors to rank 3 and back; a closing "-" is left alone.
    if (last == '6') {
      last = '3';
    } else if (last == '3') {
      last = '6';
    }
    result += std::string_view(rest).substr(1);
  }
  // Runs over the whole text, so "KQkq" becomes "kqKQ" as well. A side letter 'b' turns into 'B'
  // and an en-passant file b into B, both of which parse_fen accepts.
  for (char& ch : result) {
    constexpr std::string_view pieces = "BKNPQRbknpqr";
    if (pieces.find(ch) != std::string_view::npos) ch = static_cast<char>(ch ^ 0x20);
  }
  return result;
}

bool verify_position(const position& p, std::string& error) {
  // Recomputing the derived fields on a copy gives the expected values without touching p.
  position fresh = p;
  update_derived(fresh);

  // The king checks come first because later ones use king_pos as an index and rely on each side
  // having exactly one king.
  if (popcount(p.bitboards[white][king]) != 1) return fail(error, "White king count is not exactly one");
  if (popcount(p.bitboards[black][king]) != 1) return fail(error, "Black king count is not exactly one");
  if (static_cast<std::int32_t>(bitscan(p.bitboards[white][king])) != p.king_pos[white])
    return fail(error, "Internal error: White king position does not match king bitboard");
  if (static_cast<std::int32_t>(bitscan(p.bitboards[black][king])) != p.king_pos[black])
    return fail(error, "Internal error: Black king position does not match king bitboard");
  // One direction is enough, since adjacency is mutual.
  if (king_attacks[p.king_pos[white]] & p.bitboards[black][king])
    return fail(error, "Kings next to each other are not allowed");
  if (p.base_eval != fresh.base_eval) return fail(error, "Internal error: Base evaluation mismatch");
  if (p.pawn_hash != fresh.pawn_hash) return fail(error, "Internal error: Pawn hash mismatch");
  if (p.material[white] != fresh.material[white] || p.material[black] != fresh.material[black])
    return fail(error, "Internal error: Material mismatch");
  for (color c : {white, black}) {
    if (p.bitboards[c][all_pieces] != fresh.bitboards[c][all_pieces])
      return fail(error, "Internal error: Bitboard error: Wrong all pieces");
    if (p.bitboards[c][pawn_control] != fresh.bitboards[c][pawn_control])
      return fail(error, "Internal error: Pawn control bitboard incorrect");
  }
  if (p.bitboards[white][all_pieces] & p.bitboards[black][all_pieces])
    return fail(error, "White and black pieces not disjunct");
  for (color c : {white, black}) {
    unsigned count = 0;
    for (int kind = pawn; kind <= king; ++kind) count += popcount(p.bitboards[c][kind]);
    // A square held by two kinds counts twice in the sum but once in the union, so the totals
    // agree only when the sets are disjoint.
    if (count != popcount(p.bitboards[c][all_pieces]))
      return fail(error, "Internal error: Bitboards for difference pieces not disjunct");
  }
  // Uses the wider Chess960 rule because the caller does not say which variant is played;
  // parse_fen adds the stricter test itself.
  if (!validate_castling_rights(p, error, true)) return false;
  if (!check_enpassant(p, error)) return false;
  // Such a position cannot arise from a legal move: the king could be captured at once.
  if (in_check(p, opposite(static_cast<color>(p.side_to_move & 1))))
    return fail(error, "The side not to move is in check.");
  if (!check_board_bytes(p, error)) return false;
  if (p.piece_sum != fresh.piece_sum) return fail(error, "Piece sum mismatch.");
  if (p.hash != compute_hash(p)) return fail(error, "Hash mismatch");
  return true;
}

bool verify_position_and_report(const position& p) {
  std::string error;
  if (verify_position(p, error)) return true;
  std::cerr << error << std::endl;
  return false;
}

bool validate_castling_rights(const position& p, std::string& error, bool chess960) {
  // White is checked first, so when both sides are wrong the message is about White.
  return check_castling_of(p, white, error, chess960) && check_castling_of(p, black, error, chess960);
}

position parse_fen_or_abort(bool chess960, std::string_view text) {
  position p;
  std::string error;
  if (!parse_fen(chess960, text, p, &error)) {
    std::cerr << "Could not parse fen: " << error << std::endl << "Fen: " << text << std::endl;
    std::abort();
  }
  return p;
}

}  // namespace varnik
